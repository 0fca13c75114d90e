#include "app_handlers.h"

namespace quillo::shell {

void on_read_shortcut(platform::AppHandle&, const platform::Shortcut&, const platform::ShortcutEvent&) {}

void dispatch_command(platform::AppHandle&, platform::Invocation invocation) {
  invocation.responder.reject("Command " + invocation.command + " not found");
}

}  // namespace quillo::shell
