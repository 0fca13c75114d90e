#include "tray_icon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "template_image.h"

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

// The icon as the tray shows it: no system tints the template image on this desktop.
platform::StatusImage shown_icon() {
  return platform::outline_template_image({kTrayIconWidth, kTrayIconHeight, draw_tray_icon(), true});
}

// Of an sRGB grey from 0 to 255, as the contrast-ratio formula of WCAG defines it.
double relative_luminance(double grey) {
  const double c = grey / 255;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double contrast(double grey_a, double grey_b) {
  const double a = relative_luminance(grey_a) + 0.05, b = relative_luminance(grey_b) + 0.05;
  return std::max(a, b) / std::min(a, b);
}

TEST(TrayIcon, ReadsOnDarkAndOnLightPanels) {
  const std::vector<std::uint8_t> shape = draw_tray_icon();
  const platform::StatusImage shown = shown_icon();
  ASSERT_EQ(shown.width, kTrayIconWidth);
  ASSERT_EQ(shown.height, kTrayIconHeight);
  ASSERT_EQ(shown.rgba.size(), shape.size());
  for (std::size_t i = 0; i < shown.rgba.size(); i += 4) {
    ASSERT_TRUE(shown.rgba[i] == shown.rgba[i + 1] && shown.rgba[i] == shown.rgba[i + 2]) << "a grey at " << i / 4;
  }
  for (const double panel : {0.0, 255.0}) {
    auto contrasts = [&](int column, int row) {
      if (column < 0 || row < 0 || column >= kTrayIconWidth || row >= kTrayIconHeight) return false;
      const std::size_t at = (static_cast<std::size_t>(row) * kTrayIconWidth + column) * 4;
      const double alpha = shown.rgba[at + 3] / 255.0;
      const double seen = shown.rgba[at] * alpha + panel * (1 - alpha);
      return contrast(seen, panel) >= 3.0;
    };
    // Every part of the shape, however thin, is marked out against the panel within two pixels.
    for (int row = 0; row < kTrayIconHeight; ++row) {
      for (int column = 0; column < kTrayIconWidth; ++column) {
        if (alpha_at(shape, column, row) != 255) continue;
        bool marked = false;
        for (int dy = -2; dy <= 2 && !marked; ++dy) {
          for (int dx = -2; dx <= 2 && !marked; ++dx) marked = contrasts(column + dx, row + dy);
        }
        EXPECT_TRUE(marked) << "panel " << panel << ": nothing stands out near (" << column << ", " << row << ")";
      }
    }
  }
}

TEST(TrayIcon, KeepsItsShapeWithOnlyAThinOutlineAroundIt) {
  const std::vector<std::uint8_t> shape = draw_tray_icon();
  const platform::StatusImage shown = shown_icon();
  for (int row = 0; row < kTrayIconHeight; ++row) {
    for (int column = 0; column < kTrayIconWidth; ++column) {
      bool near_shape = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int c = column + dx, r = row + dy;
          if (c >= 0 && r >= 0 && c < kTrayIconWidth && r < kTrayIconHeight && alpha_at(shape, c, r) > 0) near_shape = true;
        }
      }
      const int alpha = shown.rgba[(static_cast<std::size_t>(row) * kTrayIconWidth + column) * 4 + 3];
      if (!near_shape) {
        EXPECT_EQ(alpha, 0) << column << ", " << row;
      }
      if (alpha_at(shape, column, row) == 255) {
        EXPECT_EQ(alpha, 255) << column << ", " << row;
      }
    }
  }
}

}  // namespace
}  // namespace quillo::shell
