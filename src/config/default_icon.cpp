/*
 * Paints a 32 x 32 RGBA icon by testing each pixel's centre against a rounded box and two circles;
 * pixels outside the box stay fully transparent.
 */
#include "default_icon.h"

#include <cmath>

namespace quillo::config {

Icon default_window_icon() {
  constexpr std::uint32_t kSide = 32;
  Icon icon{kSide, kSide, std::vector<std::uint8_t>(kSide * kSide * 4, 0)};
  auto inside_rounded_box = [](double x, double y) {
    const double r = 6;
    // (cx, cy) is the nearest point of the box shrunk by r. Centre (2.5, 6.5) clamps to (8, 12),
    // about 7.8 away, so that corner pixel is left out.
    const double cx = std::clamp(x, 2 + r, 30 - r);
    const double cy = std::clamp(y, 6 + r, 26 - r);
    return std::hypot(x - cx, y - cy) <= r;
  };
  auto in_reel = [](double x, double y) {
    return std::hypot(x - 11, y - 16) <= 3.5 || std::hypot(x - 21, y - 16) <= 3.5;
  };
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      const double px = x + 0.5;
      const double py = y + 0.5;
      if (!inside_rounded_box(px, py)) continue;
      std::uint8_t* pixel = &icon.rgba[(y * kSide + x) * 4];
      const bool reel = in_reel(px, py);
      pixel[0] = reel ? 0xf5 : 0x2b;
      pixel[1] = reel ? 0xb7 : 0x2d;
      pixel[2] = reel ? 0x3c : 0x42;
      pixel[3] = 0xff;
    }
  }
  return icon;
}

}  // namespace quillo::config
