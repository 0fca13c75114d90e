#include "tray_menu.h"

#include "capture_hooks.h"
#include "main_window.h"
#include "update_hooks.h"

namespace quillo::shell {

void handle_tray_menu(platform::AppHandle& app, const std::string& item_id) {
  if (item_id == "update") {
    if (!updater::restart_to_update(app)) updater::run_manual_update_check(app);
  } else if (item_id == "open") {
    show_main_window(app);
  } else if (item_id == "read") {
    capture::read_selection(app);
  } else if (item_id == "quit") {
    // Exits with 0 whatever the pages report: busy pages hold back only the update restart.
    app.exit(0);
  }
}

}  // namespace quillo::shell
