#pragma once
// The general pasteboard as the X11 CLIPBOARD selection: its one item's types are the owner's
// targets, the change count counts owner changes reported by XFixes, and contents put back are
// served by a selection owner of our own.
#include <memory>
#include <mutex>

#include "pasteboard.h"

namespace quillo::platform::qt {

class X11Pasteboard : public Pasteboard {
 public:
  X11Pasteboard();
  ~X11Pasteboard() override;

  std::vector<std::vector<std::string>> item_types() override;
  std::shared_ptr<const PasteboardData> item_data(std::size_t index, const std::string& type) override;
  std::int64_t change_count() override;
  std::optional<std::string> plain_text() override;
  void clear_contents() override;
  bool write_items(const std::vector<PasteboardItem>& items) override;

 private:
  struct Connection;  // Xlib stays out of this header: its macros break Qt's headers.

  // Connects on first use, from whichever thread uses the pasteboard first; null without a display.
  Connection* connect();

  std::mutex mutex_;  // one caller at a time on the connection
  std::unique_ptr<Connection> connection_;
};

}  // namespace quillo::platform::qt
