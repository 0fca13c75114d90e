/*
 * Both calls look up the PlatformAccess held in the application state; while none is registered,
 * the trigger does nothing and the permission question answers false.
 */
#include "capture_hooks.h"

#include "platform_access.h"
#include "read_selection.h"

namespace quillo::capture {

void read_selection(platform::AppHandle& app) {
  if (auto access = app.state().shared<shell::PlatformAccess>()) read_selection(app, access->platform);
}

bool accessibility_trusted(platform::AppHandle& app) {
  auto access = app.state().shared<shell::PlatformAccess>();
  return access && access->platform.keyboard.accessibility_trusted();
}

}  // namespace quillo::capture
