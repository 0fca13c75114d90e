/*
 * Converts between the two coordinate systems by flipping y around the bottom edge of the primary
 * screen. That edge is read again on each call, so results follow a changed screen layout.
 */
#include "screen_coordinates.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace quillo::platform::qt {
namespace {

// The bottom edge of the primary screen and its left edge, in Qt's coordinates.
QPointF primary_bottom_left() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return {0, 0};
  const QRect geometry = primary->geometry();
  // Uses y plus height because QRect::bottom() is one pixel less.
  return {static_cast<double>(geometry.x()), static_cast<double>(geometry.y() + geometry.height())};
}

}  // namespace

// On a 1080-pixel-high primary screen at (0, 0), a window at y = 50 with height 200 gets y = 1080
// - 250 = 830, its bottom edge.
Rect to_product_rect(const QRect& rect) {
  const QPointF origin = primary_bottom_left();
  return {rect.x() - origin.x(), origin.y() - (rect.y() + rect.height()), static_cast<double>(rect.width()),
          static_cast<double>(rect.height())};
}

QRect to_qt_rect(const Rect& rect) {
  const QPointF origin = primary_bottom_left();
  // The inverse flip: 1080 - (830 + 200) = 50.
  const double top = origin.y() - (rect.y + rect.height);
  return {static_cast<int>(std::lround(rect.x + origin.x())), static_cast<int>(std::lround(top)),
          static_cast<int>(std::lround(rect.width)), static_cast<int>(std::lround(rect.height))};
}

Point to_product_point(const QPointF& point) {
  const QPointF origin = primary_bottom_left();
  return {point.x() - origin.x(), origin.y() - point.y()};
}

}  // namespace quillo::platform::qt
