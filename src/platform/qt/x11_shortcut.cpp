/*
 * Registers a global key combination with the X server over Qt's own connection and reports
 * matching key events to a handler. grab() translates the shortcut to a keycode and modifier mask,
 * grabs it once per lock-key combination and installs the object as a native event filter.
 * nativeEventFilter() then compares incoming key events with the stored keycode_ and modifiers_.
 * The destructor undoes the grabs if grab() succeeded and the application still exists.
 */
#include "x11_shortcut.h"

#include <QGuiApplication>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <array>
#include <memory>

namespace quillo::platform::qt {
namespace {

// NumLock (Mod2) and CapsLock (Lock) would otherwise make the grab miss.
constexpr std::array<std::uint16_t, 4> kIgnoredLocks{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                     XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Option becomes Mod1 and Command becomes Mod4; kControl with kOption gives 0x04 | 0x08 = 0x0C.
std::uint16_t x11_modifiers(std::uint8_t modifiers) {
  std::uint16_t mask = 0;
  if (modifiers & kShift) mask |= XCB_MOD_MASK_SHIFT;
  if (modifiers & kControl) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & kOption) mask |= XCB_MOD_MASK_1;
  if (modifiers & kCommand) mask |= XCB_MOD_MASK_4;
  return mask;
}

struct X11 {
  Display* display = nullptr;
  xcb_connection_t* connection = nullptr;
};

// Both pointers stay null without a QGuiApplication or when Qt runs on a platform other than X11.
X11 x11() {
  auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!native) return {};
  return {native->display(), native->connection()};
}

xcb_window_t root_window(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

}  // namespace

Result<void> X11Shortcut::grab(const Shortcut& shortcut, Handler handler) {
  const X11 x = x11();
  if (!x.display || !x.connection) return Error{"no X11 display to register the global shortcut on"};
  // Expects an uppercase letter or a digit: 'C' gives XK_a + 2 = XK_c, and '7' gives XK_0 + 7 =
  // XK_7.
  const KeySym keysym = shortcut.key >= 'A' && shortcut.key <= 'Z' ? XK_a + (shortcut.key - 'A')
                                                                     : XK_0 + (shortcut.key - '0');
  keycode_ = static_cast<std::uint8_t>(XKeysymToKeycode(x.display, keysym));
  if (keycode_ == 0) return Error{"the keyboard has no key for the global shortcut"};
  modifiers_ = x11_modifiers(shortcut.modifiers);
  const xcb_window_t root = root_window(x.connection);
  for (std::uint16_t locks : kIgnoredLocks) {
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(x.connection, 1, root, modifiers_ | locks, keycode_,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // Waits for the server's verdict, so a refusal is known before the next grab is tried.
    std::unique_ptr<xcb_generic_error_t, decltype(&free)> error(xcb_request_check(x.connection, cookie), &free);
    if (error) {
      // Drops the combinations already granted; for the others the request has no effect.
      for (std::uint16_t undo : kIgnoredLocks) xcb_ungrab_key(x.connection, keycode_, root, modifiers_ | undo);
      xcb_flush(x.connection);
      return Error{"the X server refused the global shortcut (error " + std::to_string(error->error_code) +
                   "; another application may hold it)"};
    }
  }
  xcb_flush(x.connection);
  shortcut_ = shortcut;
  handler_ = std::move(handler);
  grabbed_ = true;
  qGuiApp->installNativeEventFilter(this);
  return {};
}

X11Shortcut::~X11Shortcut() {
  if (!grabbed_ || !qGuiApp) return;
  qGuiApp->removeNativeEventFilter(this);
  const X11 x = x11();
  if (!x.connection) return;
  for (std::uint16_t locks : kIgnoredLocks) {
    xcb_ungrab_key(x.connection, keycode_, root_window(x.connection), modifiers_ | locks);
  }
  xcb_flush(x.connection);
}

bool X11Shortcut::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks events sent through SendEvent and is not part of the type.
  const std::uint8_t kind = event->response_type & ~0x80;
  if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
  auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
  // Lock bits are removed so that one comparison covers the four grabs: Control with CapsLock
  // arrives as 0x06 and compares as 0x04.
  const std::uint16_t state = key->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
  if (key->detail != keycode_ || state != modifiers_) return false;
  handler_(shortcut_, ShortcutEvent{kind == XCB_KEY_PRESS ? KeyState::Pressed : KeyState::Released});
  // Keeps Qt from processing the event further.
  return true;
}

}  // namespace quillo::platform::qt
