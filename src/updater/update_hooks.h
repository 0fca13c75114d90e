#pragma once
// What setup, the menus and the page commands call of the updater.
#include <memory>
#include <optional>
#include <string>

#include "app.h"
#include "busy_windows.h"
#include "menus.h"

namespace quillo::updater {

// Setup: registers the "update" menu item (shown in both menus) before the updater starts.
// A second registration keeps the first item.
void register_update_item(platform::AppHandle& app, std::shared_ptr<platform::MenuItem> item);

// Setup: starts the update loop as a task (a check now, then 6 hours after each check ends) and
// returns at once.
void start_updater(platform::AppHandle& app);

// Setup: whether the last automatic restart found the library window open; none when there was
// no readable marker. Reading deletes the marker.
std::optional<bool> read_relaunch_marker(platform::AppHandle& app);

// The version of an installed update that waits for a restart, or none.
std::optional<std::string> ready_update_version();

// The "update" menu item without a ready update: marks the check as asked for by the user, so
// that its outcome is shown in a dialog, and runs it as a task. Returns at once.
void run_manual_update_check(platform::AppHandle& app);

// The "update" menu item with a ready update, and the command `restart_to_update`: restarts into
// the ready update and returns true; returns false and does nothing when none is ready.
bool restart_to_update(platform::AppHandle& app);

}  // namespace quillo::updater
