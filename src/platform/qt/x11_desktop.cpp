/*
 * Sends window manager hints, restacks windows and asks for compositor and pointer state on Qt's
 * own X connection. Every public function fetches the display first and, when there is none, does
 * nothing or returns a default. Requests that expect no reply are flushed at the end, so they do
 * not linger in Xlib's buffer.
 */
#include "x11_desktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace quillo::platform::qt {
namespace {

constexpr long kNetWmStateAdd = 1;
constexpr unsigned long kAllDesktops = 0xFFFFFFFFul;

Display* display() {
  // Null unless Qt runs on X11. The display stays Qt's and must not be closed here.
  auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return native ? native->display() : nullptr;
}

Atom atom(Display* x, const char* name) { return XInternAtom(x, name, False); }

void send_to_window_manager(Display* x, ::Window window, Atom type, const std::vector<long>& data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  // A client message holds five longs; the ones not given stay zero from the initializer.
  for (std::size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
  // Window managers listen on the root window with these masks, so the message goes there rather
  // than to the window itself.
  XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

void apply_panel_hints(QWidget* widget, const PanelHints& hints) {
  Display* x = display();
  if (x == nullptr || widget == nullptr) return;
  // winId() creates the native window if there is none yet, so hints can be set before the first
  // show.
  const auto window = static_cast<::Window>(widget->winId());
  std::vector<Atom> states;
  if (hints.all_workspaces) states.push_back(atom(x, "_NET_WM_STATE_STICKY"));
  if (hints.skip_taskbar_and_pager) {
    states.push_back(atom(x, "_NET_WM_STATE_SKIP_TASKBAR"));
    states.push_back(atom(x, "_NET_WM_STATE_SKIP_PAGER"));
  }
  const Atom net_wm_state = atom(x, "_NET_WM_STATE");
  const Atom net_wm_desktop = atom(x, "_NET_WM_DESKTOP");
  if (!widget->isVisible()) {
    // Read at map time; Qt keeps the states it does not manage itself when it maps the window.
    if (!states.empty()) {
      // Appending keeps states already in the property. Format 32 means an array of C longs to
      // Xlib, even where a long has 64 bits, so the atoms pass as they are.
      XChangeProperty(x, window, net_wm_state, XA_ATOM, 32, PropModeAppend,
                      reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
    }
    if (hints.all_workspaces) {
      XChangeProperty(x, window, net_wm_desktop, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&kAllDesktops), 1);
    }
  } else {
    // Once a window is mapped its state belongs to the window manager, so changes are requested by
    // message. The 0 means no second state, the final 1 that a normal application asks.
    for (Atom state : states) {
      send_to_window_manager(x, window, net_wm_state, {kNetWmStateAdd, static_cast<long>(state), 0, 1});
    }
    if (hints.all_workspaces) {
      send_to_window_manager(x, window, net_wm_desktop, {static_cast<long>(kAllDesktops), 1});
    }
  }
  XFlush(x);
}

namespace {

// The child of the root window that holds `window`: its frame when the window manager framed it.
::Window top_level(Display* x, ::Window window) {
  // Climbs until the parent is the root. For a client inside a frame, the first round moves to the
  // frame and the second returns it; a failed query returns the window reached so far.
  for (;;) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, window, &root, &parent, &children, &count)) return window;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

}  // namespace

void stack_below(QWidget* lower, QWidget* upper) {
  Display* x = display();
  if (x == nullptr || lower == nullptr || upper == nullptr) return;
  XWindowChanges changes{};
  // The server accepts only a true sibling here. A framed upper window is a child of its frame,
  // while the unmanaged lower one sits directly under the root.
  changes.sibling = top_level(x, static_cast<::Window>(upper->winId()));
  changes.stack_mode = Below;
  XConfigureWindow(x, static_cast<::Window>(lower->winId()), CWSibling | CWStackMode, &changes);
  XFlush(x);
}

bool compositor_running() {
  Display* x = display();
  if (x == nullptr) return false;
  // The selection is named per screen: screen 0 gives _NET_WM_CM_S0.
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x));
  return XGetSelectionOwner(x, atom(x, name.c_str())) != None;
}

PointerState query_pointer() {
  PointerState state;
  Display* x = display();
  if (x == nullptr) return state;
  ::Window root = 0;
  ::Window child = 0;
  int root_x = 0;
  int root_y = 0;
  int window_x = 0;
  int window_y = 0;
  unsigned int mask = 0;
  XQueryPointer(x, DefaultRootWindow(x), &root, &child, &root_x, &root_y, &window_x, &window_y, &mask);
  const QScreen* primary = QGuiApplication::primaryScreen();
  const double ratio = primary ? primary->devicePixelRatio() : 1.0;
  // The server counts device pixels: 3000 at a ratio of 2 becomes 1500.
  state.position = QPointF(root_x / ratio, root_y / ratio);
  if (mask & Button1Mask) state.buttons |= 1u << 0;
  // X numbers the middle button 2 and the right one 3, the reverse of our bits; left and right
  // together give 1 | 2 = 3.
  if (mask & Button2Mask) state.buttons |= 1u << 2;
  if (mask & Button3Mask) state.buttons |= 1u << 1;
  return state;
}

}  // namespace quillo::platform::qt
