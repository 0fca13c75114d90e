#pragma once
// The WM_CLASS an application gives its windows, found from any window of it.
#include <optional>
#include <string>

#include "x11_connection.h"

namespace quillo::platform::qt {

struct X11WindowClass {
  std::string name;        // the instance part, e.g. "xterm"
  std::string class_name;  // the class part, e.g. "XTerm"
};

// WM_CLASS of `window` or of its nearest ancestor whose class part is not empty: input focus
// often rests on an inner window that carries none.
std::optional<X11WindowClass> window_class_of(const X11Connection& connection, Window window);

}  // namespace quillo::platform::qt
