#pragma once
// Where the pill rests: its zone on one screen, kept in memory and in "pill-position.json" in
// the application data directory, read at most once per process.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "app.h"
#include "placement_json.h"

namespace quillo::panels {

inline constexpr char kPillPositionFile[] = "pill-position.json";

// The placement in memory, registered as application state. Its zone stays kNoZone until the
// first placement loads the file.
struct SavedPlacement {
  std::mutex mutex;
  std::uint8_t zone = kNoZone;
  platform::Point screen;
};

Result<std::string> pill_position_path(platform::AppHandle& app);

// The placement in the file, or the default for a missing, unreadable or malformed one.
Placement load_placement(platform::AppHandle& app);

// Keeps the placement for the rest of the run and rewrites the file; a failed write is ignored.
void save_placement(platform::AppHandle& app, Zone zone, platform::Point screen_centre);

// The first screen whose frame holds the point (edges included), else the main screen.
std::optional<platform::ScreenInfo> screen_at_point(platform::Screens& screens, platform::Point point);

// Puts the pill panel at its zone, with `size` or its current size, no larger than the screen's
// visible frame less the snap margins. Main thread only; without a pill panel or any screen it
// does nothing.
void place_pill(platform::AppHandle& app, std::optional<platform::Size> size, bool animate);

// The pill page's new size (points), anchored at the pill's zone, without animation.
void resize_pill_on_main(platform::AppHandle& app, double width, double height);

}  // namespace quillo::panels
