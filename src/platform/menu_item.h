#pragma once
// One native menu item whose text and enabled state can change; an item shown in several menus
// changes in all of them.
#include <string>

namespace quillo::platform {

// Used on the main thread only.
class MenuItem {
 public:
  virtual ~MenuItem() = default;
  virtual void set_text(const std::string& text) = 0;
  virtual void set_enabled(bool enabled) = 0;
};

}  // namespace quillo::platform
