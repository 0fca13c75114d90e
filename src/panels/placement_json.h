#pragma once
// The saved pill position and its file form: {"zone":"left","screen":[720,450]}.
#include <optional>
#include <string>
#include <string_view>

#include "geometry.h"
#include "zone.h"

namespace quillo::panels {

struct Placement {
  Zone zone = Zone::Bottom;
  // The centre of the frame of the screen the pill was dropped on. NaN lies on no screen,
  // so the default places the pill on the main screen.
  platform::Point screen;
  bool operator==(const Placement&) const = default;
};

Placement default_placement();

// Reads the file's text. Either form is accepted: an object with "zone" and "screen" (in any
// order, other keys skipped) or the array [zone, [x, y]]; a zone is its name or {"name": null}.
// Anything else, including repeated or missing entries and trailing text, gives nothing.
std::optional<Placement> parse_placement(std::string_view text);

// The compact one-line form, without a line end.
std::string placement_to_json(const Placement& placement);

// Appends `"key":"name"` to a JSON object being written, with a comma unless it is the first entry.
void write_zone(std::string& out, std::string_view key, Zone zone, bool first);

// Appends a number that reads back as the same double; a non-finite one as null.
void write_json_number(std::string& out, double value);

}  // namespace quillo::panels
