/*
 * Names the application in front by its window class and opens the desktop's accessibility
 * settings. For the name, the active window is looked up on the kept connection and passed to
 * window_class_of(). For the settings, the first known program that PATH offers is started.
 */
#include "x11_workspace.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "x11_connection.h"
#include "x11_window_class.h"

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
    // Xlib returns format 32 items as longs, even where a long has 8 bytes.
    active = static_cast<Window>(*reinterpret_cast<const long*>(data));
  }
  if (data) XFree(data);
  // A property holding None is treated like a missing one, and the input focus decides.
  if (active != None) return active;
  int revert = 0;
  XGetInputFocus(connection.display(), &active, &revert);
  // PointerRoot is a focus mode, not a window whose class could be looked up.
  return active == PointerRoot ? None : active;
}

bool found_in_path(const std::string& program, const std::string& path) {
  std::size_t start = 0;
  // For "/usr/bin:/bin" the pieces span 0 to 8 and 9 to 13, then start is 14 and the loop ends.
  // Empty entries are skipped.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find(':', start), path.size());
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> X11Workspace::frontmost_application_id() {
  const X11KeptConnection::Use use = connection_.use();
  if (!use.connection) return std::nullopt;
  const X11Connection& connection = *use.connection;
  std::optional<X11WindowClass> found = window_class_of(connection, active_window(connection));
  if (!found) return std::nullopt;
  return std::move(found->class_name);
}

void X11Workspace::open_accessibility_settings() {
  struct Settings {
    const char* program;
    std::vector<std::string> args;
  };
  // The accessibility panels of the desktops that have one, in order of how common they are.
  static const Settings kKnown[] = {
      {"gnome-control-center", {"universal-access"}},
      {"systemsettings", {"kcm_access"}},
      {"xfce4-accessibility-settings", {}},
  };
  const char* path = std::getenv("PATH");
  for (const Settings& settings : kKnown) {
    // An unset PATH counts as empty, so no program is found and nothing starts.
    if (!found_in_path(settings.program, path ? path : "")) continue;
    (void)runner_.start_detached(settings.program, settings.args);
    return;
  }
}

}  // namespace quillo::platform::qt
