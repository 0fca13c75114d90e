/*
 * Passes a shortcut's press on to the selection capture, so that its release does not start
 * another.
 */
#include "app_handlers.h"

#include "read_selection.h"

namespace quillo::shell {

void on_read_shortcut(platform::Platform& platform, platform::AppHandle& app, const platform::Shortcut&,
                      const platform::ShortcutEvent& event) {
  if (event.state == platform::KeyState::Pressed) capture::read_selection(app, platform);
}

}  // namespace quillo::shell
