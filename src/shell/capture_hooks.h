#pragma once
// What the shell's setup and menus call of the selection capture.
#include "app.h"

namespace quillo::capture {

// The read-selection trigger, the same as the global shortcut's. Any thread; never waits.
void read_selection(platform::AppHandle& app);

// Whether the process may post keystrokes to other applications.
bool accessibility_trusted(platform::AppHandle& app);

}  // namespace quillo::capture
