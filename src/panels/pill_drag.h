#pragma once
// Dragging the pill: the main thread follows the mouse every 8 ms, shows the three snap zones
// on the overlay of the screen under the mouse, and at the release snaps the pill to the
// nearest zone and saves it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "app.h"
#include "zone.h"

namespace quillo::panels {

inline constexpr std::chrono::milliseconds kDragTick{8};
inline constexpr std::chrono::milliseconds kZonesHideDelay{180};

// The drag's shared state, registered as application state.
struct DragSession {
  // Set while a drag is in progress; the only value shared across threads without a lock.
  std::atomic<bool> pill_dragging{false};
  // The mouse location minus the pill's origin when the drag began.
  std::mutex offset_mutex;
  platform::Point drag_offset;
  // What "zones" was last sent for: the zone (kNoZone before the first step) and screen centre.
  std::mutex state_mutex;
  std::uint8_t zone = kNoZone;
  platform::Point screen_centre;
};

DragSession& drag_session(platform::AppHandle& app);

// What the `drag_pill` command does: starts a drag unless one runs. Any thread.
void start_pill_drag(platform::AppHandle& app);

// Main thread: takes the offset of the mouse in the pill.
void begin_pill_drag(platform::AppHandle& app);

// Body of the drag thread: posts a step every tick while the drag lasts.
void drag_tracker(platform::AppHandle& app);

// Main thread: one tick of the drag.
void track_drag_step(platform::AppHandle& app);

// Body of the thread started at each release: hides the overlay after the page's fade.
void hide_zones_later(platform::AppHandle& app);

// Main thread: hides the overlay unless a new drag has begun.
void hide_zones(platform::AppHandle& app);

}  // namespace quillo::panels
