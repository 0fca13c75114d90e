/*
 * Builds the status-bar menu as plain rows and the application menu bar as ready entries.
 * Accelerators stay text in the rows until accelerator_of parses them. The update item is passed
 * in by the caller, while the status row for it carries the shared id and text constants.
 */
#include "menu_contents.h"

namespace quillo::shell {

// An empty brace pair is a row with an empty id, which separator() reports as a separator.
std::vector<StatusMenuRow> status_menu_rows(const std::string& version) {
  return {
      {"open", "Open Quillo", "", true},
      {"read", "Read Selection", "Alt+Cmd+T", true},
      {},
      {"version", "Version " + version, "", false},
      {kUpdateItemId, kUpdateItemText, "", true},
      {},
      {"quit", "Quit Quillo", "Cmd+Q", true},
  };
}

std::optional<platform::Shortcut> accelerator_of(const std::string& text) {
  // A row without an accelerator gives the same answer as text that does not parse: no shortcut.
  if (text.empty()) return std::nullopt;
  Result<platform::Shortcut> shortcut = platform::parse_shortcut(text);
  if (!shortcut) return std::nullopt;
  return *shortcut;
}

std::vector<platform::MenuEntry> app_menu_bar(const std::string& product_name, const std::string& version,
                                              std::shared_ptr<platform::MenuItem> update_item) {
  using platform::MenuEntry;
  using platform::StandardAction;
  const std::string name = product_name.empty() ? "Quillo" : product_name;
  MenuEntry about = MenuEntry::standard(StandardAction::About, "About " + name);
  about.about = platform::AboutMetadata{name, version};
  MenuEntry app_menu = MenuEntry::submenu(
      name, {about, MenuEntry::of_item(std::move(update_item)), MenuEntry::separator(),
             MenuEntry::standard(StandardAction::Services), MenuEntry::separator(),
             MenuEntry::standard(StandardAction::Hide, "Hide " + name), MenuEntry::standard(StandardAction::HideOthers),
             MenuEntry::standard(StandardAction::ShowAll), MenuEntry::separator(),
             MenuEntry::standard(StandardAction::Quit, "Quit " + name)});
  // The standard bar's own first menu gives way to app_menu at the same position; erase needs the
  // bar to hold at least one menu.
  std::vector<MenuEntry> bar = platform::standard_menu_bar(name);
  bar.erase(bar.begin());
  bar.insert(bar.begin(), std::move(app_menu));
  return bar;
}

}  // namespace quillo::shell
