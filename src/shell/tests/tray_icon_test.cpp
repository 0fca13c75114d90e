#include "tray_icon.h"

#include <gtest/gtest.h>

namespace quillo::shell {
namespace {

int alpha_at(const std::vector<std::uint8_t>& rgba, int column, int row) {
  return rgba[(static_cast<std::size_t>(row) * kTrayIconWidth + column) * 4 + 3];
}

TEST(DrawTrayIcon, IsBlackWithTheShapeInTheAlphaChannel) {
  const std::vector<std::uint8_t> rgba = draw_tray_icon();
  ASSERT_EQ(rgba.size(), 6912u);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    ASSERT_EQ(rgba[i] | rgba[i + 1] | rgba[i + 2], 0) << "pixel " << i / 4;
  }
  struct Case {
    int column, row, alpha;
    const char* where;
  } cases[] = {
      {0, 0, 0, "corner"},
      {47, 35, 0, "corner"},
      {14, 17, 255, "hub"},
      {19, 17, 0, "between hub and rim"},
      {24, 17, 255, "rim"},
      {15, 8, 255, "rim, top"},
      {35, 15, 255, "middle bar"},
      {29, 20, 255, "left bar"},
      {42, 18, 255, "right bar"},
      {33, 15, 0, "between bars"},
      // Half of each sample row lies inside the middle bar (x from 34.4 to 37.6).
      {34, 15, 127, "left edge of the middle bar"},
      {37, 15, 127, "right edge of the middle bar"},
      // Seven samples fall within 1.6 of the left bar's top end (30, 14).
      {29, 12, 111, "top cap of the left bar"},
      {30, 11, 0, "above the left bar"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(alpha_at(rgba, c.column, c.row), c.alpha) << c.where << " (" << c.column << ", " << c.row << ")";
  }
}

TEST(DrawTrayIcon, IsSymmetricAboutTheReelsHorizontalAxis) {
  // The reel and the bars are symmetric about y = 18, which is the edge between rows 17 and 18.
  const std::vector<std::uint8_t> rgba = draw_tray_icon();
  for (int column = 0; column < kTrayIconWidth; ++column) {
    for (int row = 0; row < 18; ++row) {
      if (column >= 28) continue;  // the bars are not all centred on y = 18
      ASSERT_EQ(alpha_at(rgba, column, row), alpha_at(rgba, column, 35 - row)) << column << ", " << row;
    }
  }
}

}  // namespace
}  // namespace quillo::shell
