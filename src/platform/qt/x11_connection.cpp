/*
 * Opens and closes private X connections and waits on them with a time limit. Each open display is
 * listed in a set shared by the whole process, which the error handler consults to tell whose
 * error it got.
 */
#include "x11_connection.h"

#include <poll.h>

#include <cerrno>

#include <memory>
#include <mutex>
#include <set>

namespace quillo::platform::qt {
namespace {

std::mutex private_displays_mutex;
std::set<Display*> private_displays;
XErrorHandler previous_handler = nullptr;

// Xlib has one error handler per process; ours passes errors of other connections (Qt's) on.
int on_x11_error(Display* display, XErrorEvent* error) {
  {
    // The lock ends with this block, so the previous handler runs without it.
    std::lock_guard lock(private_displays_mutex);
    if (private_displays.contains(display)) return 0;
  }
  return previous_handler ? previous_handler(display, error) : 0;
}

void install_error_handler_once() {
  // A second installation would save our own handler as the previous one, and a foreign error
  // would then recurse forever.
  static std::once_flag once;
  std::call_once(once, [] { previous_handler = XSetErrorHandler(on_x11_error); });
}

}  // namespace

X11Connection::X11Connection() {
  install_error_handler_once();
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  std::lock_guard lock(private_displays_mutex);
  private_displays.insert(display_);
}

X11Connection::~X11Connection() {
  if (!display_) return;
  // Closing can still deliver errors of earlier requests, so the display leaves the set
  // afterwards.
  XCloseDisplay(display_);
  std::lock_guard lock(private_displays_mutex);
  private_displays.erase(display_);
}

std::string X11Connection::atom_name(Atom atom) const {
  std::unique_ptr<char, decltype(&XFree)> name(XGetAtomName(display_, atom), &XFree);
  return name ? std::string(name.get()) : std::string();
}

Window X11Connection::make_hidden_window(long event_mask) const {
  XSetWindowAttributes attributes{};
  attributes.event_mask = event_mask;
  // An InputOnly window must have border width and depth zero; CopyFromParent is zero.
  return XCreateWindow(display_, root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask,
                       &attributes);
}

bool X11Connection::wait_for_event(std::chrono::milliseconds timeout,
                                   const std::function<bool(XEvent&)>& handle) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Events already in Xlib's queue do not wake poll(), so the queue is emptied first, even with
    // a timeout of zero.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (handle(event)) return true;
    }
    // Rounded up: 0.4 ms left becomes a wait of 1 ms, where rounding down would give up early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    // A signal only restarts the loop, with the remaining time computed anew.
    if (poll(&connection, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
  }
}

}  // namespace quillo::platform::qt
