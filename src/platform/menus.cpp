/*
 * Builds menu descriptions as plain values; no native menu is created here. Each factory fills in
 * the fields its kind uses and leaves the rest at their defaults. The standard bar nests these
 * entries into one tree, returned by value.
 */
#include "menus.h"

namespace quillo::platform {

MenuEntry MenuEntry::of_item(std::shared_ptr<MenuItem> item) {
  MenuEntry entry;
  entry.kind = Kind::Item;
  entry.item = std::move(item);
  return entry;
}

// Relies on Kind::Separator being the struct's default kind; changing that default would change
// what this returns.
MenuEntry MenuEntry::separator() { return MenuEntry{}; }

MenuEntry MenuEntry::standard(StandardAction action, std::string text) {
  MenuEntry entry;
  entry.kind = Kind::Standard;
  entry.action = action;
  entry.text = std::move(text);
  return entry;
}

MenuEntry MenuEntry::submenu(std::string title, std::vector<MenuEntry> entries) {
  MenuEntry entry;
  entry.kind = Kind::Submenu;
  entry.text = std::move(title);
  entry.entries = std::move(entries);
  return entry;
}

std::vector<MenuEntry> standard_menu_bar(const std::string& app_name) {
  using A = StandardAction;
  // Calls that leave out the text pass an empty one. Only the three texts naming the application
  // are spelled out: for "Foo", "About Foo", "Hide Foo" and "Quit Foo".
  const auto standard = [](A action, std::string text = {}) { return MenuEntry::standard(action, std::move(text)); };
  MenuEntry about = standard(A::About, "About " + app_name);
  // Set before the list below, which copies `about` into the submenu.
  about.about = AboutMetadata{app_name, {}};
  return {
      MenuEntry::submenu(app_name, {about, MenuEntry::separator(), standard(A::Services), MenuEntry::separator(),
                                    standard(A::Hide, "Hide " + app_name), standard(A::HideOthers),
                                    standard(A::ShowAll), MenuEntry::separator(),
                                    standard(A::Quit, "Quit " + app_name)}),
      MenuEntry::submenu("File", {standard(A::CloseWindow)}),
      MenuEntry::submenu("Edit", {standard(A::Undo), standard(A::Redo), MenuEntry::separator(), standard(A::Cut),
                                  standard(A::Copy), standard(A::Paste), standard(A::SelectAll)}),
      MenuEntry::submenu("View", {standard(A::FullScreen)}),
      MenuEntry::submenu("Window", {standard(A::Minimize), standard(A::Zoom), MenuEntry::separator(),
                                    standard(A::CloseWindow)}),
      MenuEntry::submenu("Help", {}),
  };
}

}  // namespace quillo::platform
