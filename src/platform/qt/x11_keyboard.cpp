#include "x11_keyboard.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "copy_chord.h"
#include "x11_connection.h"
#include "x11_window_class.h"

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

// The copy keys of the window that key events go to: the one with the input focus.
CopyChord focused_copy_chord(const X11Connection& connection) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(connection.display(), &focus, &revert);
  const std::optional<X11WindowClass> found = focus == PointerRoot ? std::nullopt : window_class_of(connection, focus);
  return found ? copy_chord_for(found->name, found->class_name) : CopyChord::ControlC;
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
  const CopyChord chord = focused_copy_chord(*use.connection);
  if (chord == CopyChord::NoCopyKey) return false;
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  const KeyCode c = XKeysymToKeycode(display, XK_c);
  const bool with_shift = chord == CopyChord::ControlShiftC;
  if (control == 0 || c == 0 || (with_shift && shift == 0)) return false;
  release_held_keys(display);
  XTestFakeKeyEvent(display, control, True, 0);
  if (with_shift) XTestFakeKeyEvent(display, shift, True, 0);
  XTestFakeKeyEvent(display, c, True, 0);
  XTestFakeKeyEvent(display, c, False, 0);
  if (with_shift) XTestFakeKeyEvent(display, shift, False, 0);
  XTestFakeKeyEvent(display, control, False, 0);
  XSync(display, False);
  return true;
}

}  // namespace quillo::platform::qt
