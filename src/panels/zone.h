#pragma once
// The pill's three resting places on a screen and the choice of the nearest one.
#include <cstdint>
#include <optional>
#include <string_view>

#include "geometry.h"

namespace quillo::panels {

enum class Zone : std::uint8_t { Bottom = 0, Left = 1, Right = 2 };

// The stored byte for "no zone": nothing sent yet during a drag, nothing loaded yet at start.
inline constexpr std::uint8_t kNoZone = 255;
// Distance between the pill and the edge of the screen's visible frame, at every zone.
inline constexpr double kSnapMargin = 12.0;

std::string_view zone_name(Zone zone);
// The zone of an exact JSON name ("bottom", "left", "right"; case counts).
std::optional<Zone> zone_named(std::string_view name);

// Where a pill of the given size rests at `zone` of a screen whose visible frame is `visible`.
platform::Point zone_origin(Zone zone, const platform::Rect& visible, double width, double height);

// The zone whose resting place has its centre nearest to `centre`; ties favour bottom, then left.
Zone nearest_zone(const platform::Rect& visible, double width, double height, const platform::Point& centre);

}  // namespace quillo::panels
