/*
 * Splits a drag between a detached thread, which only posts ticks, and the main thread, which
 * reads the mouse, moves the panels and decides when the drag ends. The pill_dragging flag ties
 * the two together: starting sets it, the thread runs while it holds, and the step that sees the
 * button up clears it. Each step picks a zone from the pill's centre, and the overlay hears of it
 * only when the zone or screen differs from the last one sent. At the release the placement is
 * saved first, then the pill is placed from it, and the overlay is hidden after a delay.
 */
#include "pill_drag.h"

#include <thread>

#include "detached_thread.h"
#include "panel_manager.h"
#include "pill_placement.h"
#include "zones_payload.h"

namespace quillo::panels {
namespace {

// Sends "zones" and brings the overlay, then the pill, to the front. Called with the drag
// state locked, only when the zone or the screen changed.
void show_zones(platform::AppHandle& app, platform::Panel& pill, const platform::ScreenInfo& screen, Zone zone) {
  // Without an overlay panel the drag goes on; only the zone display is left out.
  std::shared_ptr<platform::Panel> overlay = find_panel(app, kZonesLabel);
  if (!overlay) return;
  const platform::Rect pill_frame = pill.frame();
  if (overlay->frame() != screen.frame) overlay->set_frame(screen.frame, true);
  const auto targets = zone_targets(screen.frame, screen.visible_frame, pill_frame.width, pill_frame.height);
  app.emit_text_to(kZonesLabel, "zones", zones_payload(targets, zone));
  show_panel(*overlay);
  show_panel(pill);
}

}  // namespace

DragSession& drag_session(platform::AppHandle& app) { return app.state().get_or_manage<DragSession>(); }

void start_pill_drag(platform::AppHandle& app) {
  DragSession& drag = drag_session(app);
  // The exchange tests and sets in one step, so of two callers at once only one sees false and
  // starts a drag.
  if (drag.pill_dragging.exchange(true)) return;
  // Posted before the tracker exists, so the offset is queued ahead of the first step that needs
  // it.
  app.post_to_main_thread([&app] { begin_pill_drag(app); });
  // Without a thread nothing would ever end the drag.
  if (!platform::start_detached_thread([&app] { drag_tracker(app); })) drag.pill_dragging.store(false);
}

void begin_pill_drag(platform::AppHandle& app) {
  DragSession& drag = drag_session(app);
  std::shared_ptr<platform::Panel> pill = find_panel(app, kPillLabel);
  if (!pill) {
    drag.pill_dragging.store(false);
    return;
  }
  const platform::Rect frame = pill->frame();
  const platform::Point mouse = app.services().pointer.location();
  {
    std::lock_guard lock(drag.offset_mutex);
    // A mouse at (698, 20) over a pill at (688, 12) gives (10, 8), which each step subtracts to
    // keep the pill under the same spot.
    drag.drag_offset = {mouse.x - frame.x, mouse.y - frame.y};
  }
  std::lock_guard lock(drag.state_mutex);
  // Forgetting the last zone makes the first step send "zones" even when the new drag starts where
  // the previous one ended.
  drag.zone = kNoZone;
}

void drag_tracker(platform::AppHandle& app) {
  // Held, not borrowed: the thread's last look at the flag may come after everything else ended.
  const std::shared_ptr<DragSession> drag = app.state().shared_or_manage<DragSession>();
  while (drag->pill_dragging.load()) {
    app.post_to_main_thread([&app] { track_drag_step(app); });
    std::this_thread::sleep_for(kDragTick);
  }
}

void track_drag_step(platform::AppHandle& app) {
  DragSession& drag = drag_session(app);
  // Steps still queued when the release was handled stop here, so the drag is not saved or snapped
  // twice.
  if (!drag.pill_dragging.load()) return;
  std::shared_ptr<platform::Panel> pill = find_panel(app, kPillLabel);
  if (!pill || !app.on_main_thread()) return;

  platform::DesktopServices& desktop = app.services();
  const platform::Point mouse = desktop.pointer.location();
  const std::optional<platform::ScreenInfo> screen = screen_at_point(desktop.screens, mouse);
  // The flag stays set, so a later tick tries again.
  if (!screen) return;

  const platform::Rect frame = pill->frame();
  platform::Point offset;
  {
    std::lock_guard lock(drag.offset_mutex);
    offset = drag.drag_offset;
  }
  const platform::Point origin{mouse.x - offset.x, mouse.y - offset.y};
  const platform::Point centre{origin.x + frame.width * 0.5, origin.y + frame.height * 0.5};
  // The pill's centre decides, not the mouse: origin (100, 412) with size 64x32 is judged at (132,
  // 428).
  const Zone zone = nearest_zone(screen->visible_frame, frame.width, frame.height, centre);
  const platform::Rect& bounds = screen->frame;
  const platform::Point screen_centre{bounds.x + bounds.width * 0.5, bounds.y + bounds.height * 0.5};

  if (desktop.pointer.pressed_buttons() & platform::kLeftButton) {
    pill->set_frame_origin(origin);
    std::lock_guard lock(drag.state_mutex);
    // The zone alone is not enough: going from the right zone of one screen to the right zone of
    // another changes only the centre, say from (720, 450) to (2080, 200).
    if (drag.zone == kNoZone || drag.zone != static_cast<std::uint8_t>(zone) ||
        drag.screen_centre.x != screen_centre.x || drag.screen_centre.y != screen_centre.y) {
      drag.zone = static_cast<std::uint8_t>(zone);
      drag.screen_centre = screen_centre;
      show_zones(app, *pill, *screen, zone);
    }
    return;
  }

  // Released: the pill is not moved to the mouse first; it glides to the chosen zone.
  drag.pill_dragging.store(false);
  // Must come before place_pill, which reads the placement stored here; the other way round the
  // pill would glide to its old zone.
  save_placement(app, zone, screen_centre);
  app.emit_text_to(kZonesLabel, "zones-hide", "null");
  // If no thread starts, the overlay is hidden at once instead of after the delay.
  if (!platform::start_detached_thread([&app] { hide_zones_later(app); })) hide_zones(app);
  place_pill(app, std::nullopt, true);
}

void hide_zones_later(platform::AppHandle& app) {
  std::this_thread::sleep_for(kZonesHideDelay);
  app.post_to_main_thread([&app] { hide_zones(app); });
}

void hide_zones(platform::AppHandle& app) {
  if (drag_session(app).pill_dragging.load()) return;
  if (std::shared_ptr<platform::Panel> overlay = find_panel(app, kZonesLabel)) hide_panel(*overlay);
}

}  // namespace quillo::panels
