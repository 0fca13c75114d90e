#pragma once
// Conversion between Qt's desktop coordinates (origin at the top-left corner of the virtual
// desktop, y downwards) and the product's (origin at the bottom-left corner of the primary
// screen, y upwards). Both count logical pixels, which are the product's points.
#include <QPointF>
#include <QRect>

#include "geometry.h"

namespace quillo::platform::qt {

Rect to_product_rect(const QRect& rect);
// Rounded to whole pixels: Qt places windows on the pixel grid.
QRect to_qt_rect(const Rect& rect);
Point to_product_point(const QPointF& point);

}  // namespace quillo::platform::qt
