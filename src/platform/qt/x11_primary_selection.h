#pragma once
// X11's PRIMARY selection: whatever the user last selected, offered by the application that holds
// it (terminals, browsers, GTK and Qt applications alike), with no copy and no clipboard.
#include <memory>
#include <mutex>

#include "primary_selection.h"

namespace quillo::platform::qt {

class X11PrimarySelection : public PrimarySelection {
 public:
  X11PrimarySelection();
  ~X11PrimarySelection() override;

  std::optional<std::string> read_text() override;

 private:
  struct Connection;  // Xlib stays out of this header: its macros break Qt's headers.

  // Connects on first use; null without a display (the next read tries again).
  Connection* connect();

  std::mutex mutex_;  // one reader at a time on the connection
  std::unique_ptr<Connection> connection_;
};

}  // namespace quillo::platform::qt
