#pragma once
// Asks a selection's owner for one target and waits for the answer, whole or in increments.
#include <chrono>
#include <functional>
#include <memory>

#include "x11_connection.h"
#include "x11_selection_data.h"

namespace quillo::platform::qt {

class X11SelectionReader {
 public:
  // `window` must select PropertyChangeMask; events that are not part of the answer go to `other`.
  X11SelectionReader(const X11Connection& connection, Window window, std::function<void(XEvent&)> other);

  // Null when there is no owner, it refuses the target, or it stops answering for `patience`.
  std::shared_ptr<const X11SelectionData> convert(Atom selection, Atom target, std::chrono::milliseconds patience);

 private:
  // Reads and deletes the transfer property; nullopt when it is missing.
  struct Property {
    Atom type = None;
    int format = 0;
    std::string bytes;
  };
  std::optional<Property> take_property();
  std::shared_ptr<const X11SelectionData> read_increments(std::chrono::milliseconds patience);

  const X11Connection& connection_;
  Window window_;
  Atom property_;
  Atom incr_;
  std::function<void(XEvent&)> other_;
};

}  // namespace quillo::platform::qt
