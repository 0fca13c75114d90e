#pragma once
// One Xlib connection opened on first use and kept for the owner's life. Opening a connection
// costs the server's setup and, for key lookups, the keyboard mapping's transfer: several
// milliseconds that every capture would otherwise pay, more than once.
// Xlib stays out of this header: its macros (None, Bool) break headers included after it.
#include <memory>
#include <mutex>

namespace quillo::platform::qt {

class X11Connection;

class X11KeptConnection {
 public:
  X11KeptConnection();
  ~X11KeptConnection();

  // The connection, held by one thread at a time while `lock` lives; `connection` is null when
  // there is no display (the next use tries again).
  struct Use {
    std::unique_lock<std::mutex> lock;
    const X11Connection* connection;
  };

  // Events that arrived since the last use are handled first, so a keyboard mapping changed
  // meanwhile is the one key lookups see, and nothing piles up in the queue.
  Use use();

 private:
  std::mutex mutex_;
  std::unique_ptr<X11Connection> connection_;
};

}  // namespace quillo::platform::qt
