#include "x11_workspace.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "x11_connection.h"

namespace quillo::platform::qt {
namespace {

Window active_window(const X11Connection& connection) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  Window active = None;
  if (XGetWindowProperty(connection.display(), connection.root(), connection.atom("_NET_ACTIVE_WINDOW"), 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1) {
    active = static_cast<Window>(*reinterpret_cast<const long*>(data));
  }
  if (data) XFree(data);
  if (active != None) return active;
  int revert = 0;
  XGetInputFocus(connection.display(), &active, &revert);
  return active == PointerRoot ? None : active;
}

std::optional<std::string> window_class(Display* display, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return std::nullopt;
  std::optional<std::string> name;
  if (hint.res_class && *hint.res_class) name = hint.res_class;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return name;
}

}  // namespace

std::optional<std::string> X11Workspace::frontmost_application_id() {
  X11Connection connection;
  if (!connection.ok()) return std::nullopt;
  Window window = active_window(connection);
  while (window != None && window != connection.root()) {
    if (auto name = window_class(connection.display(), window)) return name;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(connection.display(), window, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    window = parent;
  }
  return std::nullopt;
}

}  // namespace quillo::platform::qt
