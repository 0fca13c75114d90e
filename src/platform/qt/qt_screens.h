#pragma once
// Screens and the pointer as Qt and the X server report them, in the product's coordinates.
#include "pointer.h"
#include "screens.h"

namespace quillo::platform::qt {

class QtScreens : public Screens {
 public:
  std::vector<ScreenInfo> screens() override;
  // The primary screen: X11 has no screen of a key window to prefer.
  std::optional<ScreenInfo> main_screen() override;
};

class QtPointer : public Pointer {
 public:
  Point location() override;
  std::uint32_t pressed_buttons() override;
};

}  // namespace quillo::platform::qt
