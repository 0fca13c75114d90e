#pragma once
// What the desktop framework needs to create one window with its web view.
#include <optional>
#include <string>

#include "geometry.h"

namespace quillo::platform {

struct WindowSpec {
  std::string label;
  std::string page;  // path on the application's own origin, e.g. "index.html"
  std::string title;
  Size size;
  std::optional<Size> min_size;
  bool center = false;
  bool visible = false;
  bool focus = false;
  bool resizable = true;
  bool transparent = false;
  bool decorations = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool shadow = true;
  bool accept_first_mouse = false;
  bool background_throttling = true;
  // Its page waits until the pages of the windows without this flag have loaded: what is not
  // seen at first must not compete with what the user waits for.
  bool page_after_others = false;
};

}  // namespace quillo::platform
