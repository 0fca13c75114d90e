#pragma once
// Test builds only: the two panel commands of the page bridge, so that end-to-end tests can
// drag and resize the pill before the command surface routes them.
#include "app.h"

namespace quillo::shell {

// Answers "drag_pill" and "resize_pill"; hands every other command to `dispatch_command`.
void dispatch_command_with_panel_commands(platform::AppHandle& app, platform::Invocation invocation);

}  // namespace quillo::shell
