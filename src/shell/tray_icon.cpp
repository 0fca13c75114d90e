/*
 * Renders the icon from geometry alone: each pixel is tested on a 4 by 4 grid of points, which
 * smooths the edges. The shape's constants are pixel positions, so they have to change together
 * with the canvas size.
 */
#include "tray_icon.h"

#include <algorithm>
#include <cmath>

namespace quillo::shell {
namespace {

constexpr double kReelX = 15;
constexpr double kReelY = 18;
constexpr double kHubRadius = 2.8;
constexpr double kRimInner = 8;
constexpr double kRimOuter = 11;
constexpr double kBarHalfWidth = 1.6;

struct Bar {
  double x, top, bottom;
};
constexpr Bar kBars[] = {{30, 14, 22}, {36, 9, 27}, {42, 15, 21}};

bool inside_shape(double x, double y) {
  const double d = std::sqrt((x - kReelX) * (x - kReelX) + (y - kReelY) * (y - kReelY));
  if (d <= kHubRadius) return true;
  if (kRimInner <= d && d <= kRimOuter) return true;
  for (const Bar& bar : kBars) {
    // Measures to the nearest point of the bar's centre line, which rounds the ends: the bar from
    // 9 to 27 reaches from 7.4 to 28.6.
    const double dy = y - std::clamp(y, bar.top, bar.bottom);
    if (std::sqrt((x - bar.x) * (x - bar.x) + dy * dy) <= kBarHalfWidth) return true;
  }
  return false;
}

}  // namespace

std::vector<std::uint8_t> draw_tray_icon() {
  constexpr double kSampleOffsets[] = {0.125, 0.375, 0.625, 0.875};
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kTrayIconWidth) * kTrayIconHeight * 4, 0);
  for (int row = 0; row < kTrayIconHeight; ++row) {
    for (int column = 0; column < kTrayIconWidth; ++column) {
      unsigned count = 0;
      for (double a : kSampleOffsets) {
        for (double b : kSampleOffsets) count += inside_shape(column + a, row + b) ? 1 : 0;
      }
      // Sixteen hits give 4080 >> 4 = 255, so full coverage is fully opaque; 8 hits give 127 and
      // one gives 15.
      rgba[(static_cast<std::size_t>(row) * kTrayIconWidth + column) * 4 + 3] =
          static_cast<std::uint8_t>((count * 255) >> 4);
    }
  }
  return rgba;
}

}  // namespace quillo::shell
