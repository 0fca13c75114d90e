#pragma once
// Synthetic key events through the XTest extension, on a connection kept between calls; any
// thread may ask.
#include "keyboard.h"
#include "x11_kept_connection.h"

namespace quillo::platform::qt {

class X11Keyboard : public Keyboard {
 public:
  // X11 has no per-application permission: whoever may fake input through XTest is trusted.
  bool accessibility_trusted() override;
  // Control+C to the window with the input focus; Control+Shift+C when it is a terminal's, and
  // nothing to a terminal that has no copy key.
  bool post_copy_keystroke() override;

 private:
  X11KeptConnection connection_;
};

}  // namespace quillo::platform::qt
