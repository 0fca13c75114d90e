/*
 * Remembers where the pill rests and turns that into a window frame. Both the end of a drag and a
 * resize go through place_pill, which takes the placement from memory, finds its screen by the
 * saved centre, limits the size and anchors the result at the zone. Memory is filled from the file
 * on first use or by a save, whichever comes first, and from then on the file is only written.
 */
#include "pill_placement.h"

#include <algorithm>
#include <filesystem>

#include "panel_manager.h"
#include "stored_file.h"

namespace quillo::panels {
namespace {

// kNoZone means nothing is loaded yet. The file is read with the mutex held, so two first callers
// cannot both load it, and load_placement must therefore not lock it itself.
Placement current_placement(platform::AppHandle& app) {
  SavedPlacement& saved = app.state().get_or_manage<SavedPlacement>();
  std::lock_guard lock(saved.mutex);
  if (saved.zone == kNoZone) {
    const Placement loaded = load_placement(app);
    saved.zone = static_cast<std::uint8_t>(loaded.zone);
    saved.screen = loaded.screen;
  }
  return {static_cast<Zone>(saved.zone), saved.screen};
}

// A page may ask for any size; a window far beyond its screen costs the renderer gigabytes and
// ends the process. The pill stays within the visible frame, its snap margin kept on every side.
platform::Size bounded_to(const platform::Rect& visible, platform::Size size) {
  // With a visible frame of 1440x875 and a margin of 12, the limit is 1416x851. The inner max
  // keeps the limit at 1 or more when the frame is smaller than its margins.
  return {std::min(size.width, std::max(visible.width - 2 * kSnapMargin, 1.0)),
          std::min(size.height, std::max(visible.height - 2 * kSnapMargin, 1.0))};
}

bool contains(const platform::Rect& frame, platform::Point point) {
  // Comparisons with NaN are false, so the default placement's centre is in no frame.
  return frame.x <= point.x && point.x <= frame.x + frame.width && frame.y <= point.y &&
         point.y <= frame.y + frame.height;
}

}  // namespace

Result<std::string> pill_position_path(platform::AppHandle& app) {
  Result<std::string> directory = app.services().data_directory.app_data_dir();
  if (!directory) return directory;
  return (std::filesystem::path(*directory) / kPillPositionFile).string();
}

Placement load_placement(platform::AppHandle& app) {
  Result<std::string> path = pill_position_path(app);
  if (!path) return default_placement();
  const std::optional<std::string> text = platform::read_stored_file(*path);
  if (!text) return default_placement();
  return parse_placement(*text).value_or(default_placement());
}

void save_placement(platform::AppHandle& app, Zone zone, platform::Point screen_centre) {
  {
    // The lock covers only the copy in memory and is released before the disk is touched. Memory
    // is set first, so the new placement holds even if no path is available.
    SavedPlacement& saved = app.state().get_or_manage<SavedPlacement>();
    std::lock_guard lock(saved.mutex);
    saved.zone = static_cast<std::uint8_t>(zone);
    saved.screen = screen_centre;
  }
  Result<std::string> path = pill_position_path(app);
  if (!path) return;
  std::error_code ignored;
  // The directory may not exist before the first save. An error here needs no handling of its own,
  // as the write that follows is allowed to fail too.
  std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), ignored);
  platform::write_stored_file(*path, placement_to_json({zone, screen_centre}));
}

std::optional<platform::ScreenInfo> screen_at_point(platform::Screens& screens, platform::Point point) {
  for (const platform::ScreenInfo& screen : screens.screens()) {
    if (contains(screen.frame, point)) return screen;
  }
  // Also reached when the screen a placement was saved for is no longer attached.
  return screens.main_screen();
}

void place_pill(platform::AppHandle& app, std::optional<platform::Size> size, bool animate) {
  std::shared_ptr<platform::Panel> pill = find_panel(app, kPillLabel);
  if (!pill || !app.on_main_thread()) return;
  const platform::Rect frame = pill->frame();
  const Placement placement = current_placement(app);
  const std::optional<platform::ScreenInfo> screen = screen_at_point(app.services().screens, placement.screen);
  if (!screen) return;
  const platform::Size target_size =
      bounded_to(screen->visible_frame, size.value_or(platform::Size{frame.width, frame.height}));
  // The origin depends on the limited size, so that is settled first. For a 64x32 pill in the
  // right zone of a visible frame at (1440, -200) sized 1280x775, a margin of 12 gives x = 2720 -
  // 12 - 64 = 2644 and y = -200 + (775 - 32) / 2 = 171.5.
  const platform::Point origin =
      zone_origin(placement.zone, screen->visible_frame, target_size.width, target_size.height);
  const platform::Rect target{origin.x, origin.y, target_size.width, target_size.height};
  if (animate) {
    pill->set_frame_animated(target);
  } else {
    pill->set_frame(target, true);
  }
}

void resize_pill_on_main(platform::AppHandle& app, double width, double height) {
  place_pill(app, platform::Size{width, height}, false);
}

}  // namespace quillo::panels
