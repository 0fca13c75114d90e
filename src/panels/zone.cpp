/*
 * Maps zones to their names and back, and computes where the pill rests. The lookup by name goes
 * through zone_name, so both directions share one spelling. The nearest zone is found by measuring
 * from the centres of the origins that zone_origin gives, so a drop is judged against the real
 * resting places.
 */
#include "zone.h"

namespace quillo::panels {

std::string_view zone_name(Zone zone) {
  switch (zone) {
    case Zone::Bottom:
      return "bottom";
    case Zone::Left:
      return "left";
    case Zone::Right:
      return "right";
  }
  // Reached only by a value outside the three enumerators, such as kNoZone cast to Zone.
  return "bottom";
}

std::optional<Zone> zone_named(std::string_view name) {
  for (Zone zone : {Zone::Bottom, Zone::Left, Zone::Right}) {
    if (name == zone_name(zone)) return zone;
  }
  return std::nullopt;
}

platform::Point zone_origin(Zone zone, const platform::Rect& visible, double width, double height) {
  const double middle_y = visible.y + (visible.height - height) * 0.5;
  switch (zone) {
    case Zone::Left:
      return {visible.x + kSnapMargin, middle_y};
    case Zone::Right:
      return {visible.x + visible.width - kSnapMargin - width, middle_y};
    case Zone::Bottom:
      break;
  }
  return {visible.x + (visible.width - width) * 0.5, visible.y + kSnapMargin};
}

Zone nearest_zone(const platform::Rect& visible, double width, double height, const platform::Point& centre) {
  auto squared_distance = [&](Zone zone) {
    const platform::Point origin = zone_origin(zone, visible, width, height);
    const double dx = origin.x + width * 0.5 - centre.x;
    const double dy = origin.y + height * 0.5 - centre.y;
    return dx * dx + dy * dy;
  };
  Zone chosen = Zone::Bottom;
  double best = squared_distance(Zone::Bottom);
  for (Zone zone : {Zone::Left, Zone::Right}) {
    const double distance = squared_distance(zone);
    // Strictly less, so on a tie the zone tried earlier stays.
    if (distance < best) {
      chosen = zone;
      best = distance;
    }
  }
  return chosen;
}

}  // namespace quillo::panels
