#pragma once
// Native menus: text items shared by every menu that lists them, the standard items the menu
// facility implements itself, the application menu bar and the status-bar item with its menu.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "result.h"
#include "shortcut.h"

namespace quillo::platform {

class Window;

// One text item. Listed in several menus it is still one item: a change shows in all of them.
// Changed on the main thread only.
class MenuItem {
 public:
  virtual ~MenuItem() = default;
  virtual const std::string& id() const = 0;
  virtual std::string text() const = 0;
  virtual bool enabled() const = 0;
  virtual void set_text(const std::string& text) = 0;
  virtual void set_enabled(bool enabled) = 0;
};

struct MenuItemSpec {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<Shortcut> accelerator;
};

// Items whose action the menu facility carries out itself.
enum class StandardAction {
  About,
  Services,
  Hide,
  HideOthers,
  ShowAll,
  Quit,
  CloseWindow,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  FullScreen,
  Minimize,
  Zoom,
};

struct AboutMetadata {
  std::string name;
  std::string version;
};

struct MenuEntry {
  enum class Kind { Item, Separator, Standard, Submenu };
  Kind kind = Kind::Separator;
  std::shared_ptr<MenuItem> item;     // Item
  StandardAction action{};            // Standard
  std::string text;                   // Standard (empty: the facility's own text) or the Submenu's title
  std::optional<AboutMetadata> about; // Standard About
  std::vector<MenuEntry> entries;     // Submenu

  static MenuEntry of_item(std::shared_ptr<MenuItem> item);
  static MenuEntry separator();
  static MenuEntry standard(StandardAction action, std::string text = {});
  static MenuEntry submenu(std::string title, std::vector<MenuEntry> entries);
};

// The standard menu bar: an application menu named `app_name`, then File, Edit, View, Window and Help.
std::vector<MenuEntry> standard_menu_bar(const std::string& app_name);

struct StatusImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top, 4 bytes a pixel
  bool is_template = false;        // only the alpha counts; the system colours it
};

struct StatusItemSpec {
  std::string id;
  StatusImage image;
  std::string tooltip;
  std::vector<MenuEntry> menu;  // a left click opens it too
};

// Receives the id of every chosen text item of every menu of the application.
using MenuEventHandler = std::function<void(const std::string& item_id)>;

class Menus {
 public:
  virtual ~Menus() = default;
  virtual Result<std::shared_ptr<MenuItem>> make_item(const MenuItemSpec& spec) = 0;
  // The application's menu bar, shown by `host` (on this desktop a window carries it).
  virtual Result<void> install_app_menu(Window& host, const std::vector<MenuEntry>& bar) = 0;
  virtual Result<void> create_status_item(const StatusItemSpec& spec, MenuEventHandler handler) = 0;
};

}  // namespace quillo::platform
