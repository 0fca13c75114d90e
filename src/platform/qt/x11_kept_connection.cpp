/*
 * Hands out one lazily opened connection together with the lock that guards it, after emptying its
 * event queue.
 */
#include "x11_kept_connection.h"

#include "x11_connection.h"

namespace quillo::platform::qt {

X11KeptConnection::X11KeptConnection() = default;
X11KeptConnection::~X11KeptConnection() = default;

X11KeptConnection::Use X11KeptConnection::use() {
  std::unique_lock lock(mutex_);
  if (!connection_ || !connection_->ok()) connection_ = std::make_unique<X11Connection>();
  // The lock travels in the result even on failure; the mutex is free again once the caller drops
  // the Use.
  if (!connection_->ok()) return {std::move(lock), nullptr};
  Display* display = connection_->display();
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
  }
  return {std::move(lock), connection_.get()};
}

}  // namespace quillo::platform::qt
