// Stand-ins for the self-update and selection-capture calls until those subsystems are part of
// the executable; each does what the application does when the subsystem finds nothing to do.
// Linked into the executable only; delete this file and its target when they arrive.
#include "capture_hooks.h"
#include "update_hooks.h"

namespace quillo::updater {

std::atomic<bool> manual_update_check{false};

std::optional<bool> read_relaunch_marker(platform::AppHandle&) { return std::nullopt; }

void start_updater(platform::AppHandle&) {}

std::optional<std::string> ready_update_version() { return std::nullopt; }

void run_manual_update_check(platform::AppHandle&) { manual_update_check.store(false); }

}  // namespace quillo::updater

namespace quillo::capture {

void read_selection(platform::AppHandle&) {}

bool accessibility_trusted(platform::AppHandle&) { return false; }

}  // namespace quillo::capture
