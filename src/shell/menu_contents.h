#pragma once
// What the status-bar menu and the application menu hold.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menus.h"

namespace quillo::shell {

inline constexpr char kUpdateItemId[] = "update";
inline constexpr char kUpdateItemText[] = "Check for Updates…";

struct StatusMenuRow {
  std::string id;  // empty for a separator
  std::string text;
  std::string accelerator;  // as written, e.g. "Alt+Cmd+T"; empty for none
  bool enabled = true;
  bool separator() const { return id.empty(); }
};

// The status-bar menu from top to bottom; `version` is the package version.
std::vector<StatusMenuRow> status_menu_rows(const std::string& version);

// The shortcut an accelerator text names, or nothing when it does not parse.
std::optional<platform::Shortcut> accelerator_of(const std::string& text);

// The standard menu bar with its first menu replaced by the application's own: About, the
// update item, Services, Hide, Hide Others, Show All and Quit.
std::vector<platform::MenuEntry> app_menu_bar(const std::string& product_name, const std::string& version,
                                              std::shared_ptr<platform::MenuItem> update_item);

}  // namespace quillo::shell
