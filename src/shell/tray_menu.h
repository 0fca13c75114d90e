#pragma once
// The actions of the menus' text items, in the status-bar menu and the application menu alike.
#include <string>

#include "app.h"

namespace quillo::shell {

// "open", "read", "update" and "quit"; any other id is ignored. Main thread.
void handle_tray_menu(platform::AppHandle& app, const std::string& item_id);

}  // namespace quillo::shell
