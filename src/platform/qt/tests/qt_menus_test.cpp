/*
 * Drives QtMenus inside a running Qt application: the fixture installs a menu bar into a host
 * window, and the tests find actions by their visible text, trigger them and check what happens to
 * the window, the event loop or the About box. Lookups compare exact text, so a changed label
 * shows up as a null action. The host window and the QtMenus are new for each test, while the
 * application object is set up once, before the first of them.
 */
#include "qt_menus.h"

#include <gtest/gtest.h>

#include "offscreen_application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "app.h"

namespace quillo::platform::qt {
namespace {

// A window that carries a menu bar, as the library window does.
class HostWindow : public QWidget, public Window {
 public:
  // menu_bar() reads the bar from the layout, so the layout has to exist from the start; without
  // one, layout() would be null there.
  HostWindow() { setLayout(new QVBoxLayout); }
  const std::string& label() const override { return label_; }
  void show() override { QWidget::show(); }
  void hide() override { QWidget::hide(); }
  void set_focus() override {}
  void unminimize() override {}
  Result<void> set_ignore_cursor_events(bool) override { return {}; }
  bool is_visible() const override { return isVisible(); }
  bool is_focused() const override { return isActiveWindow(); }
  // Null until a menu bar has been set on the layout; qobject_cast passes a null pointer through.
  QMenuBar* menu_bar() const { return qobject_cast<QMenuBar*>(layout()->menuBar()); }

 private:
  std::string label_ = "main";
};

// Refuses every close request, as the library window does.
class RefusesToClose : public QWidget {
 protected:
  // An ignored close event leaves the window open, which is enough to stop a quit that first asks
  // the windows to close.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
  }
};

// Matches the exact title and passes over actions that open no submenu. Null when nothing matches.
QMenu* menu_named(QMenuBar& bar, const QString& title) {
  for (QAction* action : bar.actions()) {
    if (action->menu() && action->text() == title) return action->menu();
  }
  return nullptr;
}

// Separators become "---", so comparing the list checks their places too, and two in a row would
// show.
QStringList texts_of(const QMenu& menu) {
  QStringList texts;
  for (QAction* action : menu.actions()) texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
  return texts;
}

QAction* action_named(const QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

class QtMenusTest : public ::testing::Test {
 protected:
  // Runs before the first fixture is built: host_ is a QWidget member, and Qt allows no widget
  // before the application object exists.
  static void SetUpTestSuite() { ensure_offscreen_application(); }

  // Returns the menu of the first entry, so `bar` must not be empty. The result is a reference and
  // cannot report a missing menu as null; the exception fails the test instead.
  QMenu& app_menu_installed(const std::vector<MenuEntry>& bar) {
    EXPECT_TRUE(menus_.install_app_menu(host_, bar).ok());
    QMenu* first = host_.menu_bar() ? menu_named(*host_.menu_bar(), QString::fromStdString(bar.front().text)) : nullptr;
    if (first == nullptr) throw std::runtime_error("no menu installed");
    return *first;
  }

  HostWindow host_;
  // Declared after host_, so it is destroyed first, while the window still exists.
  QtMenus menus_;
};

TEST_F(QtMenusTest, ApplicationMenuLeavesOutWhatX11CannotDoWithoutDoubledSeparators) {
  QMenu& menu = app_menu_installed(standard_menu_bar("Quillo"));
  EXPECT_EQ(texts_of(menu), (QStringList{"About Quillo", "---", "Hide Quillo", "---", "Quit Quillo"}));
}

TEST_F(QtMenusTest, QuitEndsTheEventLoopWithZeroWhileAWindowRefusesToClose) {
  QMenu& menu = app_menu_installed(standard_menu_bar("Quillo"));
  QAction* quit = action_named(menu, "Quit Quillo");
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  RefusesToClose library;
  library.show();
  // Fires once exec() is running; a quit asked for before the loop starts would not end it.
  QTimer::singleShot(0, quit, &QAction::trigger);
  // Reached only when the quit gave up: the loop would otherwise never end.
  constexpr int kQuitGaveUp = 7;
  QTimer::singleShot(10'000, [] { QCoreApplication::exit(kQuitGaveUp); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(QtMenusTest, FullScreenItemTakesF11AndNamesWhatItWillDo) {
  app_menu_installed(standard_menu_bar("Quillo"));
  QMenu* view = menu_named(*host_.menu_bar(), "View");
  ASSERT_NE(view, nullptr);
  // value(0) gives null for an empty menu, where at(0) would be out of range, so the next check
  // can report it.
  QAction* item = view->actions().value(0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F11));
  host_.show();

  // Emitting the signal stands in for the user opening the menu. The label is checked after each
  // emit, since that is when it has to match the window's state.
  emit view->aboutToShow();
  EXPECT_EQ(item->text(), "Enter Full Screen");
  item->trigger();
  EXPECT_TRUE(host_.isFullScreen());
  emit view->aboutToShow();
  EXPECT_EQ(item->text(), "Exit Full Screen");
  // Left by its keys or by the window manager: the label follows all the same.
  host_.showNormal();
  emit view->aboutToShow();
  EXPECT_EQ(item->text(), "Enter Full Screen");
}

TEST_F(QtMenusTest, AboutBoxLeavesRoomForItsWholeTitleBesideTheWindowButtons) {
  QMenu& menu = app_menu_installed(standard_menu_bar("Quillo"));
  QString title;
  int width = 0;
  // The box is modal and trigger() below returns only after it closes, so the check is queued
  // first and runs in the box's own event loop. If no message box is up, `title` stays empty and
  // the comparison fails.
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      title = box->windowTitle();
      width = box->width();
    }
    // Closes the modal widget even when it is not a message box; otherwise trigger() would keep
    // waiting.
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  action_named(menu, "About Quillo")->trigger();

  EXPECT_EQ(title, "About Quillo");
  QFont title_font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  // Bold text usually runs wider, which makes this the more demanding measure.
  title_font.setBold(true);
  // A window manager's title bar: an icon and three buttons of about 24 pixels each.
  constexpr int kWindowButtons = 4 * 24;
  // The title's width plus 4 * 24 = 96 pixels is the least the box may have.
  EXPECT_GE(width, QFontMetrics(title_font).horizontalAdvance(title) + kWindowButtons);
}

TEST_F(QtMenusTest, AcceleratorsShowCtrlForTheApplicationsKeysAndSuperForTheSystemWideShortcut) {
  const Shortcut read_shortcut = parse_shortcut("alt+cmd+t").value();
  // Only this shortcut is registered as system-wide, so its "cmd" shows as Super, while the "Cmd"
  // of Cmd+Q becomes Ctrl.
  menus_.add_global_shortcut(read_shortcut);
  auto quit = menus_.make_item({"quit", "Quit Quillo", true, parse_shortcut("Cmd+Q").value()});
  auto read = menus_.make_item({"read", "Read Selection", true, read_shortcut});
  ASSERT_TRUE(quit.ok() && read.ok());
  QMenu& menu = app_menu_installed({MenuEntry::submenu("Quillo", {MenuEntry::of_item(*quit), MenuEntry::of_item(*read)})});

  EXPECT_EQ(action_named(menu, "Quit Quillo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Qt would name Super "Meta"; the shortcut column shows the keys as the desktop names them.
  QAction* shown = action_named(menu, "Read Selection\tAlt+Super+T");
  ASSERT_NE(shown, nullptr) << texts_of(menu).join(" | ").toStdString();
  // The keys are only text after the tab, which Qt draws in the shortcut column. The action itself
  // has no shortcut, and the item's own text stays free of the suffix, also after a rename.
  EXPECT_TRUE(shown->shortcut().isEmpty());
  EXPECT_EQ((*read)->text(), "Read Selection");
  (*read)->set_text("Read Again");
  EXPECT_EQ(shown->text(), "Read Again\tAlt+Super+T");
  EXPECT_EQ((*read)->text(), "Read Again");
}

TEST_F(QtMenusTest, MenuBarNamesTheWindowsMaximizeAndLeavesOutTheEmptyHelpMenu) {
  app_menu_installed(standard_menu_bar("Quillo"));
  QStringList titles;
  for (QAction* action : host_.menu_bar()->actions()) titles << action->text();
  EXPECT_EQ(titles, (QStringList{"Quillo", "File", "Edit", "View", "Window"}));
  QMenu* window = menu_named(*host_.menu_bar(), "Window");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(texts_of(*window), (QStringList{"Minimize", "Maximize", "---", "Close Window"}));
  host_.show();
  // Triggered through the menu rather than on the window, so this checks that the item is wired to
  // its host.
  action_named(*window, "Maximize")->trigger();
  EXPECT_TRUE(host_.isMaximized());
}

}  // namespace
}  // namespace quillo::platform::qt
