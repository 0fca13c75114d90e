#pragma once
// A private Xlib connection for one subsystem's own thread, apart from Qt's: its protocol errors
// are ignored instead of ending the process, since the other side of a selection or a window we
// look at may vanish at any moment.
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>

namespace quillo::platform::qt {

class X11Connection {
 public:
  X11Connection();  // connects to $DISPLAY; check `ok()`
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  bool ok() const { return display_ != nullptr; }
  Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }
  Atom atom(const char* name) const { return XInternAtom(display_, name, False); }
  std::string atom_name(Atom atom) const;

  // A window of our own that is never mapped, for selections and properties.
  Window make_hidden_window(long event_mask) const;

  // Hands each event to `handle` until it returns true (true) or `timeout` passes (false).
  bool wait_for_event(std::chrono::milliseconds timeout, const std::function<bool(XEvent&)>& handle) const;

 private:
  Display* display_ = nullptr;
};

}  // namespace quillo::platform::qt
