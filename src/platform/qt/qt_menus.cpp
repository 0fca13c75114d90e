#include "qt_menus.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app.h"
#include "template_image.h"

namespace quillo::platform::qt {
namespace {

class QtMenuItem : public MenuItem {
 public:
  // `keys_label`, when not empty, is shown in the menu's shortcut column.
  QtMenuItem(std::string id, QAction* action, QString keys_label = {})
      : id_(std::move(id)), action_(action), keys_label_(std::move(keys_label)) {}
  const std::string& id() const override { return id_; }
  std::string text() const override {
    return action_ ? action_->text().section('\t', 0, 0).toStdString() : std::string();
  }
  bool enabled() const override { return action_ && action_->isEnabled(); }
  void set_text(const std::string& text) override {
    if (!action_) return;
    const QString shown = QString::fromStdString(text);
    // A menu shows what follows a tab in its shortcut column.
    action_->setText(keys_label_.isEmpty() ? shown : shown + '\t' + keys_label_);
  }
  void set_enabled(bool enabled) override {
    if (action_) action_->setEnabled(enabled);
  }
  QAction* action() const { return action_; }

 private:
  std::string id_;
  QPointer<QAction> action_;
  QString keys_label_;
};

// Command is Control in the application's own keys, as Ctrl+Q quits here.
QKeySequence key_sequence(const Shortcut& shortcut) {
  int keys = Qt::Key_A + (shortcut.key - 'A');
  if (shortcut.key >= '0' && shortcut.key <= '9') keys = Qt::Key_0 + (shortcut.key - '0');
  if (shortcut.modifiers & kShift) keys |= Qt::SHIFT;
  if (shortcut.modifiers & (kControl | kCommand)) keys |= Qt::CTRL;
  if (shortcut.modifiers & kOption) keys |= Qt::ALT;
  return QKeySequence(keys);
}

// A system-wide shortcut's keys as the desktop names them: Command is the Super key the grab
// takes, which Qt would call "Meta".
QString global_keys_label(const Shortcut& shortcut) {
  QStringList keys;
  if (shortcut.modifiers & kControl) keys << QStringLiteral("Ctrl");
  if (shortcut.modifiers & kOption) keys << QStringLiteral("Alt");
  if (shortcut.modifiers & kShift) keys << QStringLiteral("Shift");
  if (shortcut.modifiers & kCommand) keys << QStringLiteral("Super");
  keys << QString(QChar(shortcut.key));
  return keys.join('+');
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
    case A::Quit: return {"Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)};
    case A::CloseWindow: return {"Close Window", QKeySequence::Close};
    case A::Undo: return {"Undo", QKeySequence::Undo};
    case A::Redo: return {"Redo", QKeySequence::Redo};
    case A::Cut: return {"Cut", QKeySequence::Cut};
    case A::Copy: return {"Copy", QKeySequence::Copy};
    case A::Paste: return {"Paste", QKeySequence::Paste};
    case A::SelectAll: return {"Select All", QKeySequence::SelectAll};
    // F11 as everywhere on Linux; Qt's own default here is Ctrl+Shift+F.
    case A::FullScreen: return {"Enter Full Screen", QKeySequence(Qt::Key_F11)};
    case A::Minimize: return {"Minimize", QKeySequence(Qt::CTRL | Qt::Key_M)};
    // What the item does to a window here; "Zoom" is another desktop's word for it.
    case A::Zoom: return {"Maximize", {}};
  }
  return {"", {}};
}

void trigger_page_action(QWidget* host, QWebEnginePage::WebAction action) {
  if (auto* view = qobject_cast<QWebEngineView*>(host)) view->page()->triggerAction(action);
}

// X11 has neither system services nor hiding of other applications: such items could only
// ever be disabled.
bool available_here(StandardAction action) {
  return action != StandardAction::Services && action != StandardAction::HideOthers &&
         action != StandardAction::ShowAll;
}

QString full_screen_text(const QWidget* window) {
  return window && window->isFullScreen() ? QStringLiteral("Exit Full Screen") : QStringLiteral("Enter Full Screen");
}

// Wide enough for the window manager to show the whole title beside its buttons: a message box
// sizes itself to its text alone, and "About Quillo" came out as "Ab… illo".
void make_room_for_title(QMessageBox& box) {
  QFont title_font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  title_font.setBold(true);
  const int title = QFontMetrics(title_font).horizontalAdvance(box.windowTitle());
  constexpr int kTitleBarButtons = 160;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(title * 3 / 2 + kTitleBarButtons, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

void show_about(QWidget* window, const AboutMetadata& about) {
  QMessageBox box(window);
  box.setWindowTitle(QString::fromStdString("About " + about.name));
  box.setText(QString::fromStdString(about.name + "\nVersion " + about.version));
  box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
  make_room_for_title(box);
  box.exec();
}

}  // namespace

QtMenus::QtMenus() : owner_(std::make_unique<QObject>()) {}

QtMenus::~QtMenus() = default;

Result<std::shared_ptr<MenuItem>> QtMenus::make_item(const MenuItemSpec& spec) {
  auto* action = new QAction(owner_.get());
  action->setEnabled(spec.enabled);
  QString keys_label;
  if (spec.accelerator) {
    const bool global = std::ranges::find(global_shortcuts_, *spec.accelerator) != global_shortcuts_.end();
    // The global shortcut does the work: the menus only name its keys.
    if (global) {
      keys_label = global_keys_label(*spec.accelerator);
    } else {
      action->setShortcut(key_sequence(*spec.accelerator));
    }
  }
  action->setShortcutContext(Qt::WidgetShortcut);
  const std::string id = spec.id;
  QObject::connect(action, &QAction::triggered, owner_.get(), [this, id] {
    if (handler_) handler_(id);
  });
  auto item = std::make_shared<QtMenuItem>(spec.id, action, keys_label);
  item->set_text(spec.text);
  return std::shared_ptr<MenuItem>(std::move(item));
}

QAction* QtMenus::standard_action(const MenuEntry& entry, QWidget* host, QMenu* parent) {
  using A = StandardAction;
  const StandardLook look = standard_look(entry.action);
  auto* action = new QAction(entry.text.empty() ? QString(look.text) : QString::fromStdString(entry.text), parent);
  // One key sequence per window: a second item with the same keys would make both ambiguous.
  if (!look.keys.isEmpty() && used_shortcuts_.insert(look.keys[0].toCombined()).second) {
    action->setShortcut(look.keys);
  }
  QPointer<QWidget> window(host);
  std::function<void()> act;
  switch (entry.action) {
    case A::About: {
      const AboutMetadata about = entry.about.value_or(AboutMetadata{});
      act = [window, about] { show_about(window, about); };
      break;
    }
    case A::Hide: act = [window] { if (window) window->hide(); }; break;
    // Ends the loop as the status-bar menu's quit does. QCoreApplication::quit() would first ask
    // every window to close and give up on the library window, which refuses.
    case A::Quit: act = [] { QCoreApplication::exit(0); }; break;
    case A::CloseWindow: act = [window] { if (window) window->close(); }; break;
    case A::Undo: act = [window] { trigger_page_action(window, QWebEnginePage::Undo); }; break;
    case A::Redo: act = [window] { trigger_page_action(window, QWebEnginePage::Redo); }; break;
    case A::Cut: act = [window] { trigger_page_action(window, QWebEnginePage::Cut); }; break;
    case A::Copy: act = [window] { trigger_page_action(window, QWebEnginePage::Copy); }; break;
    case A::Paste: act = [window] { trigger_page_action(window, QWebEnginePage::Paste); }; break;
    case A::SelectAll: act = [window] { trigger_page_action(window, QWebEnginePage::SelectAll); }; break;
    case A::FullScreen:
      act = [window] { if (window) window->isFullScreen() ? window->showNormal() : window->showFullScreen(); };
      // The label follows the window's state, however it changed (this item, F11, the window manager).
      QObject::connect(parent, &QMenu::aboutToShow, action, [action, window] { action->setText(full_screen_text(window)); });
      break;
    case A::Minimize: act = [window] { if (window) window->showMinimized(); }; break;
    case A::Zoom:
      act = [window] { if (window) window->isMaximized() ? window->showNormal() : window->showMaximized(); };
      break;
    case A::Services:
    case A::HideOthers:
    case A::ShowAll:
      break;  // never added: see available_here
  }
  if (act) QObject::connect(action, &QAction::triggered, action, act);
  return action;
}

template <typename Parent>
void QtMenus::add_submenu(Parent* parent, const MenuEntry& entry, QWidget* host) {
  auto* menu = new QMenu(QString::fromStdString(entry.text), parent);
  fill(menu, entry.entries, host);
  // A menu whose items all do nothing here (Help holds none) would open on an empty list.
  if (menu->actions().isEmpty()) {
    delete menu;
    return;
  }
  parent->addMenu(menu);
}

void QtMenus::fill(QMenu* menu, const std::vector<MenuEntry>& entries, QWidget* host) {
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case MenuEntry::Kind::Item:
        if (auto* item = dynamic_cast<QtMenuItem*>(entry.item.get()); item && item->action()) {
          menu->addAction(item->action());
        }
        break;
      case MenuEntry::Kind::Separator:
        // Items left out here would leave two separators in a row.
        if (!menu->actions().isEmpty() && !menu->actions().constLast()->isSeparator()) menu->addSeparator();
        break;
      case MenuEntry::Kind::Standard:
        if (available_here(entry.action)) menu->addAction(standard_action(entry, host, menu));
        break;
      case MenuEntry::Kind::Submenu:
        add_submenu(menu, entry, host);
        break;
    }
  }
}

Result<void> QtMenus::install_app_menu(Window& host, const std::vector<MenuEntry>& bar) {
  auto* window = dynamic_cast<QWidget*>(&host);
  if (window == nullptr || window->layout() == nullptr) {
    return Error{"window " + host.label() + " cannot carry a menu bar"};
  }
  auto* menu_bar = new QMenuBar(window);
  used_shortcuts_.clear();
  for (const MenuEntry& entry : bar) {
    if (entry.kind == MenuEntry::Kind::Submenu) add_submenu(menu_bar, entry, window);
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
