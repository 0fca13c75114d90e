/*
 * Answers two pill commands itself and passes the others on to `dispatch_command`. A drag starts
 * within the call, while a resize has its arguments checked first and its work posted to the main
 * thread. Either way the page gets null on success.
 */
#include "test_panel_commands.h"

#include "app_handlers.h"
#include "pill_drag.h"
#include "pill_placement.h"

namespace quillo::shell {

void dispatch_command_with_panel_commands(platform::AppHandle& app, platform::Invocation invocation) {
  if (invocation.command == "drag_pill") {
    panels::start_pill_drag(app);
    invocation.responder.resolve(nullptr);
    return;
  }
  if (invocation.command == "resize_pill") {
    // With exceptions off, text that does not parse gives a discarded value, which is no object
    // and so is rejected below.
    const platform::Json args = platform::Json::parse(invocation.args_json, nullptr, false);
    if (!args.is_object() || !args.contains("width") || !args["width"].is_number() || !args.contains("height") ||
        !args["height"].is_number()) {
      invocation.responder.reject("resize_pill needs the numbers width and height");
      return;
    }
    const double width = args["width"];
    const double height = args["height"];
    // The page is answered once the resize is posted, not once it is done; `app` is held by
    // reference and must outlive the task.
    app.post_to_main_thread([&app, width, height] { panels::resize_pill_on_main(app, width, height); });
    invocation.responder.resolve(nullptr);
    return;
  }
  dispatch_command(app, std::move(invocation));
}

}  // namespace quillo::shell
