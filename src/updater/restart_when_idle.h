#pragma once
// The restart into an installed update once nobody uses the application: no page reports busy
// and the library window is not both visible and focused.
#include "app.h"
#include "busy_windows.h"

namespace quillo::updater {

// True when no page is busy and the library window is not both visible and focused. A window
// that is missing or does not answer counts as neither.
bool is_idle(platform::AppHandle& app, const BusyWindows& busy);

// Task body, started at the first install: tests every 30 seconds; after two idle findings in a
// row it asks the pages to report, tests again a second later, leaves the relaunch marker and
// restarts. Returns only after asking for the restart, or when the task runtime shuts down.
void restart_when_idle(platform::AppHandle& app, const BusyWindows& busy);

}  // namespace quillo::updater
