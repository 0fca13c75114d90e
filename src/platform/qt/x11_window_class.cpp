/*
 * Finds an application's WM_CLASS by checking a window and then climbing its parents until one has
 * a class part or the root is reached.
 */
#include "x11_window_class.h"

#include <X11/Xutil.h>

namespace quillo::platform::qt {
namespace {

std::optional<X11WindowClass> own_class(Display* display, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return std::nullopt;
  std::optional<X11WindowClass> found;
  // A hint with an empty class part counts as none, so the search goes on to the parent.
  if (hint.res_class && *hint.res_class) found = X11WindowClass{hint.res_name ? hint.res_name : "", hint.res_class};
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return found;
}

}  // namespace

std::optional<X11WindowClass> window_class_of(const X11Connection& connection, Window window) {
  while (window != None && window != connection.root()) {
    if (auto found = own_class(connection.display(), window)) return found;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(connection.display(), window, &root, &parent, &children, &count)) break;
    // Xlib allocates the child list even though just the parent is needed.
    if (children) XFree(children);
    window = parent;
  }
  return std::nullopt;
}

}  // namespace quillo::platform::qt
