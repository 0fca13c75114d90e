#pragma once
// The status-bar image: a reel and three bars, black with the shape in the alpha channel.
#include <cstdint>
#include <vector>

namespace quillo::shell {

inline constexpr int kTrayIconWidth = 48;
inline constexpr int kTrayIconHeight = 36;

// 48 x 36 pixels, 4 bytes each (red, green, blue, alpha), rows from the top. Each pixel's
// alpha counts which of its 16 sample points lie inside the shape.
std::vector<std::uint8_t> draw_tray_icon();

}  // namespace quillo::shell
