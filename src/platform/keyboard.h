#pragma once
// Synthetic keyboard input to whichever application has the focus.
namespace quillo::platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Whether the system lets this process post keyboard events to other applications.
  virtual bool accessibility_trusted() = 0;
  // Posts the copy shortcut, key down then key up, carrying no modifier but the copy one;
  // false when no keystroke could be posted.
  virtual bool post_copy_keystroke() = 0;
};

}  // namespace quillo::platform
