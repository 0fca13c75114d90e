#pragma once
// The mouse as the whole desktop sees it, not only over the application's windows.
#include <cstdint>

#include "geometry.h"

namespace quillo::platform {

inline constexpr std::uint32_t kLeftButton = 1u << 0;

class Pointer {
 public:
  virtual ~Pointer() = default;
  virtual Point location() = 0;
  // One bit per pressed button; bit 0 is the left button.
  virtual std::uint32_t pressed_buttons() = 0;
};

}  // namespace quillo::platform
