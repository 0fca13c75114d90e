#pragma once
// The update loop and one update check with all its effects: the menu item's text, the
// "update-ready" event, the dialogs of a check the user asked for, and the restart watcher.
#include <cstddef>
#include <memory>
#include <optional>

#include "app.h"
#include "busy_windows.h"
#include "update_facility.h"
#include "update_state.h"

namespace quillo::updater {

// What the update tasks work with; copied into each task.
struct UpdateContext {
  platform::AppHandle& app;
  std::shared_ptr<UpdateFacility> facility;
  UpdateState& state;
  BusyWindows& busy;
};

// One check: returns at once when an update is ready or another check runs.
void check_for_updates(const UpdateContext& context);

// Task body: a check now and then 6 hours after each check has ended, for the life of the
// process (or until the task runtime shuts down).
void update_loop(const UpdateContext& context);

// Answer of the dialog "Quillo {} is ready": its first button restarts into the update.
void on_update_ready_answer(platform::AppHandle& app, std::optional<std::size_t> button);

}  // namespace quillo::updater
