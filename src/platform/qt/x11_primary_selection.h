#pragma once
// X11's PRIMARY selection: whatever the user last selected, offered by the application that holds
// it (terminals, browsers, GTK and Qt applications alike), with no copy and no clipboard.
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>

#include "primary_selection.h"

namespace quillo::platform::qt {

class X11PrimarySelection : public PrimarySelection {
 public:
  // Bounds of one read as a whole; the owner's answer to each request gets the clipboard's patience.
  struct Limits {
    std::chrono::milliseconds whole;
    std::size_t bytes;
  };
  // A selection is read while the user waits for the voice: an owner that trickles its answer is
  // given up on after a while, and a selection far larger than any text read aloud is not taken.
  static constexpr Limits kLimits{std::chrono::milliseconds(5000), std::size_t{32} << 20};

  explicit X11PrimarySelection(Limits limits = kLimits);
  ~X11PrimarySelection() override;

  std::optional<std::string> read_text() override;

 private:
  struct Connection;  // Xlib stays out of this header: its macros break Qt's headers.

  // Connects on first use; null without a display (the next read tries again).
  Connection* connect();

  const Limits limits_;
  std::mutex mutex_;  // one reader at a time on the connection
  std::unique_ptr<Connection> connection_;
};

}  // namespace quillo::platform::qt
