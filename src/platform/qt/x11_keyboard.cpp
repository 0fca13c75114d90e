#include "x11_keyboard.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "x11_connection.h"

namespace quillo::platform::qt {
namespace {

bool has_xtest(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  return XTestQueryExtension(display, &event_base, &error_base, &major, &minor);
}

// Lets go of every key the server holds down. The user may still hold the shortcut's Alt and
// Super, which would turn Control+C into another shortcut; and while its T is down the
// shortcut's key grab sends all keys to us instead of the focused window.
void release_held_keys(Display* display) {
  char keys[32];
  XQueryKeymap(display, keys);
  for (int byte = 0; byte < 32; ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      if (keys[byte] & (1 << bit)) XTestFakeKeyEvent(display, static_cast<unsigned>(byte * 8 + bit), False, 0);
    }
  }
}

}  // namespace

bool X11Keyboard::accessibility_trusted() {
  const X11KeptConnection::Use use = connection_.use();
  return use.connection && has_xtest(use.connection->display());
}

bool X11Keyboard::post_copy_keystroke() {
  const X11KeptConnection::Use use = connection_.use();
  if (!use.connection || !has_xtest(use.connection->display())) return false;
  Display* display = use.connection->display();
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode c = XKeysymToKeycode(display, XK_c);
  if (control == 0 || c == 0) return false;
  release_held_keys(display);
  XTestFakeKeyEvent(display, control, True, 0);
  XTestFakeKeyEvent(display, c, True, 0);
  XTestFakeKeyEvent(display, c, False, 0);
  XTestFakeKeyEvent(display, control, False, 0);
  XSync(display, False);
  return true;
}

}  // namespace quillo::platform::qt
