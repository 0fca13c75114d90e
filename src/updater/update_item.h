#pragma once
// The application state setup registers for the "update" menu item, shown in the status-bar menu
// and the application menu alike.
#include <memory>

#include "menus.h"

namespace quillo::updater {

struct UpdateItem {
  std::shared_ptr<platform::MenuItem> menu_item;
};

}  // namespace quillo::updater
