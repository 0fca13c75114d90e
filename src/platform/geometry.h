#pragma once
// Points and rectangles as the product sees the screen: points, origin at the bottom-left
// corner of the primary screen, y upwards. The qt layer converts from the X11 top-left form.

namespace quillo::platform {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
};

}  // namespace quillo::platform
