#pragma once
// Synthetic keyboard input to whichever application has the focus.
namespace quillo::platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Whether the system lets this process post keyboard events to other applications.
  virtual bool accessibility_trusted() = 0;
  // Posts the copy shortcut of the window with the focus, keys down then up, carrying no
  // modifier but the shortcut's own; false when no keystroke was posted: none could be, or that
  // window has no copy shortcut that is safe to press.
  virtual bool post_copy_keystroke() = 0;
};

}  // namespace quillo::platform
