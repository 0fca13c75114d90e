#include "qt_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWebEnginePage>

#include "template_image.h"
#include "web_window.h"

namespace quillo::platform::qt {
namespace {

class QtMenuItem : public MenuItem {
 public:
  QtMenuItem(std::string id, QAction* action) : id_(std::move(id)), action_(action) {}
  const std::string& id() const override { return id_; }
  std::string text() const override { return action_ ? action_->text().toStdString() : std::string(); }
  bool enabled() const override { return action_ && action_->isEnabled(); }
  void set_text(const std::string& text) override {
    if (action_) action_->setText(QString::fromStdString(text));
  }
  void set_enabled(bool enabled) override {
    if (action_) action_->setEnabled(enabled);
  }
  QAction* action() const { return action_; }

 private:
  std::string id_;
  QPointer<QAction> action_;
};

// Command is the Super key here, as for the global shortcut.
QKeySequence key_sequence(const Shortcut& shortcut) {
  int keys = Qt::Key_A + (shortcut.key - 'A');
  if (shortcut.key >= '0' && shortcut.key <= '9') keys = Qt::Key_0 + (shortcut.key - '0');
  if (shortcut.modifiers & kShift) keys |= Qt::SHIFT;
  if (shortcut.modifiers & kControl) keys |= Qt::CTRL;
  if (shortcut.modifiers & kOption) keys |= Qt::ALT;
  if (shortcut.modifiers & kCommand) keys |= Qt::META;
  return QKeySequence(keys);
}

struct StandardLook {
  const char* text;
  QKeySequence keys;
};

StandardLook standard_look(StandardAction action) {
  using A = StandardAction;
  switch (action) {
    case A::About: return {"About", {}};
    case A::Services: return {"Services", {}};
    case A::Hide: return {"Hide", QKeySequence(Qt::CTRL | Qt::Key_H)};
    case A::HideOthers: return {"Hide Others", {}};
    case A::ShowAll: return {"Show All", {}};
    case A::Quit: return {"Quit", QKeySequence::Quit};
    case A::CloseWindow: return {"Close Window", QKeySequence::Close};
    case A::Undo: return {"Undo", QKeySequence::Undo};
    case A::Redo: return {"Redo", QKeySequence::Redo};
    case A::Cut: return {"Cut", QKeySequence::Cut};
    case A::Copy: return {"Copy", QKeySequence::Copy};
    case A::Paste: return {"Paste", QKeySequence::Paste};
    case A::SelectAll: return {"Select All", QKeySequence::SelectAll};
    case A::FullScreen: return {"Enter Full Screen", QKeySequence::FullScreen};
    case A::Minimize: return {"Minimize", QKeySequence(Qt::CTRL | Qt::Key_M)};
    case A::Zoom: return {"Zoom", {}};
  }
  return {"", {}};
}

void trigger_page_action(WebWindow* host, QWebEnginePage::WebAction action) {
  if (host) host->page()->triggerAction(action);
}

}  // namespace

QtMenus::QtMenus() : owner_(std::make_unique<QObject>()) {}

QtMenus::~QtMenus() = default;

Result<std::shared_ptr<MenuItem>> QtMenus::make_item(const MenuItemSpec& spec) {
  auto* action = new QAction(QString::fromStdString(spec.text), owner_.get());
  action->setEnabled(spec.enabled);
  if (spec.accelerator) action->setShortcut(key_sequence(*spec.accelerator));
  // The global shortcut does the work; the menus only show it.
  action->setShortcutContext(Qt::WidgetShortcut);
  const std::string id = spec.id;
  QObject::connect(action, &QAction::triggered, owner_.get(), [this, id] {
    if (handler_) handler_(id);
  });
  return std::shared_ptr<MenuItem>(std::make_shared<QtMenuItem>(spec.id, action));
}

QAction* QtMenus::standard_action(const MenuEntry& entry, WebWindow* host, QObject* parent) {
  using A = StandardAction;
  const StandardLook look = standard_look(entry.action);
  auto* action = new QAction(entry.text.empty() ? QString(look.text) : QString::fromStdString(entry.text), parent);
  // One key sequence per window: a second item with the same keys would make both ambiguous.
  if (!look.keys.isEmpty() && used_shortcuts_.insert(look.keys[0].toCombined()).second) {
    action->setShortcut(look.keys);
  }
  QPointer<WebWindow> window(host);
  std::function<void()> act;
  switch (entry.action) {
    case A::About: {
      const AboutMetadata about = entry.about.value_or(AboutMetadata{});
      act = [window, about] {
        QMessageBox::about(window, QString::fromStdString("About " + about.name),
                           QString::fromStdString(about.name + "\nVersion " + about.version));
      };
      break;
    }
    case A::Hide: act = [window] { if (window) window->hide(); }; break;
    case A::Quit: act = [] { QCoreApplication::quit(); }; break;
    case A::CloseWindow: act = [window] { if (window) window->close(); }; break;
    case A::Undo: act = [window] { trigger_page_action(window, QWebEnginePage::Undo); }; break;
    case A::Redo: act = [window] { trigger_page_action(window, QWebEnginePage::Redo); }; break;
    case A::Cut: act = [window] { trigger_page_action(window, QWebEnginePage::Cut); }; break;
    case A::Copy: act = [window] { trigger_page_action(window, QWebEnginePage::Copy); }; break;
    case A::Paste: act = [window] { trigger_page_action(window, QWebEnginePage::Paste); }; break;
    case A::SelectAll: act = [window] { trigger_page_action(window, QWebEnginePage::SelectAll); }; break;
    case A::FullScreen:
      act = [window] { if (window) window->isFullScreen() ? window->showNormal() : window->showFullScreen(); };
      break;
    case A::Minimize: act = [window] { if (window) window->showMinimized(); }; break;
    case A::Zoom:
      act = [window] { if (window) window->isMaximized() ? window->showNormal() : window->showMaximized(); };
      break;
    case A::Services:
    case A::HideOthers:
    case A::ShowAll:
      // X11 has neither system services nor hiding of other applications.
      action->setEnabled(false);
      break;
  }
  if (act) QObject::connect(action, &QAction::triggered, action, act);
  return action;
}

void QtMenus::fill(QMenu* menu, const std::vector<MenuEntry>& entries, WebWindow* host) {
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case MenuEntry::Kind::Item:
        if (auto* item = dynamic_cast<QtMenuItem*>(entry.item.get()); item && item->action()) {
          menu->addAction(item->action());
        }
        break;
      case MenuEntry::Kind::Separator:
        menu->addSeparator();
        break;
      case MenuEntry::Kind::Standard:
        if (entry.action == StandardAction::Services) {
          menu->addMenu(QString(standard_look(entry.action).text))->setEnabled(false);
        } else {
          menu->addAction(standard_action(entry, host, menu));
        }
        break;
      case MenuEntry::Kind::Submenu:
        fill(menu->addMenu(QString::fromStdString(entry.text)), entry.entries, host);
        break;
    }
  }
}

Result<void> QtMenus::install_app_menu(Window& host, const std::vector<MenuEntry>& bar) {
  auto* window = dynamic_cast<WebWindow*>(&host);
  if (window == nullptr || window->layout() == nullptr) {
    return Error{"window " + host.label() + " cannot carry a menu bar"};
  }
  auto* menu_bar = new QMenuBar(window);
  used_shortcuts_.clear();
  for (const MenuEntry& entry : bar) {
    if (entry.kind != MenuEntry::Kind::Submenu) continue;
    fill(menu_bar->addMenu(QString::fromStdString(entry.text)), entry.entries, window);
  }
  window->layout()->setMenuBar(menu_bar);
  return {};
}

Result<void> QtMenus::create_status_item(const StatusItemSpec& spec, MenuEventHandler handler) {
  handler_ = std::move(handler);
  const StatusImage& image = spec.image;
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    return Error{"the status-bar image of " + spec.id + " has the wrong size"};
  }
  // Nothing on this desktop tints a template image to suit the panel, whose colour is unknown.
  const StatusImage shown = image.is_template ? outline_template_image(image) : image;
  const QImage pixels = QImage(shown.rgba.data(), shown.width, shown.height, shown.width * 4,
                               QImage::Format_RGBA8888).copy();
  QIcon icon(QPixmap::fromImage(pixels));

  tray_menu_ = std::make_unique<QMenu>();
  QMenu* menu = tray_menu_.get();
  fill(menu, spec.menu, nullptr);

  // A tray host may start later; the icon docks when it does.
  auto* tray = new QSystemTrayIcon(icon, owner_.get());
  tray->setToolTip(QString::fromStdString(spec.tooltip));
  tray->setContextMenu(menu);
  QObject::connect(tray, &QSystemTrayIcon::activated, menu, [menu](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) menu->popup(QCursor::pos());
  });
  tray->show();
  tray_ = tray;
  return {};
}

}  // namespace quillo::platform::qt
