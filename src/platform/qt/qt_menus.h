#pragma once
// Menus with Qt Widgets: one QAction per text item (added to every menu that lists it), the
// application menu as the host window's menu bar, and the status-bar item as a tray icon.
#include <QObject>
#include <QPointer>
#include <memory>
#include <set>
#include <vector>

#include "menus.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace quillo::platform::qt {

class QtMenus : public Menus {
 public:
  QtMenus();
  ~QtMenus() override;

  Result<std::shared_ptr<MenuItem>> make_item(const MenuItemSpec& spec) override;
  Result<void> install_app_menu(Window& host, const std::vector<MenuEntry>& bar) override;
  Result<void> create_status_item(const StatusItemSpec& spec, MenuEventHandler handler) override;

  // An item whose accelerator is this shortcut shows the keys of the system-wide grab.
  void add_global_shortcut(const Shortcut& shortcut) { global_shortcuts_.push_back(shortcut); }

 private:
  // `host` receives the standard actions that act on a window (close, edit, full screen).
  void fill(QMenu* menu, const std::vector<MenuEntry>& entries, QWidget* host);
  // Adds the submenu `entry` to a menu or menu bar, unless nothing of it is available here.
  template <typename Parent>
  void add_submenu(Parent* parent, const MenuEntry& entry, QWidget* host);
  QAction* standard_action(const MenuEntry& entry, QWidget* host, QMenu* parent);

  // The menu outlives the tray icon (a child of owner_) that shows it.
  std::unique_ptr<QMenu> tray_menu_;
  std::unique_ptr<QObject> owner_;
  MenuEventHandler handler_;
  QPointer<QSystemTrayIcon> tray_;
  std::set<int> used_shortcuts_;
  std::vector<Shortcut> global_shortcuts_;
};

}  // namespace quillo::platform::qt
