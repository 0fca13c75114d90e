/*
 * Turns the pill's resting places into overlay coordinates and writes them as JSON text. The text
 * is built by hand, which fixes the order of the keys.
 */
#include "zones_payload.h"

#include "placement_json.h"

namespace quillo::panels {

std::array<ZoneTarget, 3> zone_targets(const platform::Rect& frame, const platform::Rect& visible, double width,
                                       double height) {
  std::array<ZoneTarget, 3> targets;
  const Zone order[] = {Zone::Bottom, Zone::Left, Zone::Right};
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const platform::Point origin = zone_origin(order[i], visible, width, height);
    // The origin is the pill's lower left corner with y upwards, so its height is subtracted too:
    // 0 + 900 - 12 - 32 = 856 on a 900-point frame.
    targets[i] = {order[i], origin.x - frame.x, frame.y + frame.height - origin.y - height, width, height};
  }
  return targets;
}

std::string zones_payload(const std::array<ZoneTarget, 3>& targets, Zone active) {
  std::string out = "{\"targets\":[";
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const ZoneTarget& target = targets[i];
    if (i > 0) out += ',';
    out += '{';
    write_zone(out, "zone", target.zone, true);
    const std::pair<const char*, double> numbers[] = {
        {"x", target.x}, {"y", target.y}, {"width", target.width}, {"height", target.height}};
    for (const auto& [key, value] : numbers) {
      out += ",\"";
      out += key;
      out += "\":";
      // An infinite or NaN value comes out as null, which keeps the text valid JSON.
      write_json_number(out, value);
    }
    out += '}';
  }
  out += ']';
  write_zone(out, "active", active, false);
  out += '}';
  return out;
}

}  // namespace quillo::panels
