#pragma once
// What the shell's setup and menus call of the self-update.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app.h"
#include "menus.h"

namespace quillo::updater {

// Application state registered by setup before the updater starts: the one "update" menu
// item, shown in the status-bar menu and in the application menu.
struct UpdateItem {
  std::shared_ptr<platform::MenuItem> item;
};

// Set by the "update" menu item before it starts a check, so that the check shows its outcome.
extern std::atomic<bool> manual_update_check;

// Whether the library window was open before the last automatic restart; nothing when no
// readable marker was left.
std::optional<bool> read_relaunch_marker(platform::AppHandle& app);

// Starts the periodic update check; returns at once.
void start_updater(platform::AppHandle& app);

// The version of an update that is installed and waits for a restart, if any.
std::optional<std::string> ready_update_version();

// One check started from the menu; blocks until it ends, so it runs on a thread of its own.
void run_manual_update_check(platform::AppHandle& app);

}  // namespace quillo::updater
