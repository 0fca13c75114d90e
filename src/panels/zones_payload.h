#pragma once
// The "zones" event: the three snap targets as the overlay page draws them.
#include <array>
#include <string>

#include "geometry.h"
#include "zone.h"

namespace quillo::panels {

// One target in the overlay's own coordinates: points from the top-left corner of the screen's
// frame (which the overlay covers), y downwards.
struct ZoneTarget {
  Zone zone = Zone::Bottom;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const ZoneTarget&) const = default;
};

// The targets of a pill of the given size on a screen, in the order bottom, left, right.
std::array<ZoneTarget, 3> zone_targets(const platform::Rect& frame, const platform::Rect& visible, double width,
                                       double height);

// {"targets":[{"zone":…,"x":…,"y":…,"width":…,"height":…},…],"active":…}, compact.
std::string zones_payload(const std::array<ZoneTarget, 3>& targets, Zone active);

}  // namespace quillo::panels
