/*
 * Drives QtDialogs through real message boxes on the offscreen platform. Tasks that present posts
 * go through the application's event queue, so each test pumps events to make the box appear,
 * finds it among the top-level widgets, clicks a button and pumps again before checking the
 * outcome.
 */
#include "qt_dialogs.h"

#include <gtest/gtest.h>

#include "offscreen_application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <thread>

namespace quillo::platform::qt {
namespace {

// Hidden boxes are passed over, so a dismissed one does not count as shown.
QMessageBox* shown_box() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
  }
  return nullptr;
}

QAbstractButton* button_named(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

class QtDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensure_offscreen_application(); }
  // A queued connection runs the task in qApp's thread on a later pass of its event loop, even
  // when present is called from that same thread.
  QtDialogs dialogs_{[](std::function<void()> task) {
                       QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
                     },
                     "Quillo"};
};

TEST_F(QtDialogsTest, ShowsTitleAndMessageAndAnswersWithTheChosenButtonsIndex) {
  std::vector<std::optional<std::size_t>> answers;
  const auto answer = [&answers](std::optional<std::size_t> button) { answers.push_back(button); };
  // Presented from a task thread, shown on the main thread.
  std::thread([&] { dialogs_.present({"Quillo 0.2.0 is ready", "Restart now.", {"Restart Now", "Later"}, answer}); })
      .join();
  // The presenting thread has been joined, so a task it posted is already in the queue.
  QCoreApplication::processEvents();
  QMessageBox* box = shown_box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Quillo");
  EXPECT_EQ(box->text(), "Quillo 0.2.0 is ready");
  EXPECT_EQ(box->informativeText(), "Restart now.");
  EXPECT_EQ(box->icon(), QMessageBox::Information);
  EXPECT_EQ(box->defaultButton(), button_named(*box, "Restart Now"));
  button_named(*box, "Later")->click();
  QCoreApplication::processEvents();
  // Later is the second label, so its zero-based index is 1.
  EXPECT_EQ(answers, (std::vector<std::optional<std::size_t>>{1}));

  dialogs_.present({"Quillo 0.2.0 is ready", "Restart now.", {"Restart Now", "Later"}, answer});
  QCoreApplication::processEvents();
  button_named(*shown_box(), "Restart Now")->click();
  QCoreApplication::processEvents();
  // Restart Now adds index 0 behind the earlier 1; the first dialog must not answer again.
  EXPECT_EQ(answers, (std::vector<std::optional<std::size_t>>{1, 0}));
}

TEST_F(QtDialogsTest, AMessageWithoutButtonsHasASingleOk) {
  dialogs_.present({"You’re up to date", "Quillo 0.1.15 is the newest version.", {}, nullptr});
  QCoreApplication::processEvents();
  QMessageBox* box = shown_box();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->buttons().size(), 1);
  EXPECT_EQ(box->standardButton(box->buttons()[0]), QMessageBox::Ok);
  box->buttons()[0]->click();  // no answer handler: closing is all
  QCoreApplication::processEvents();
  EXPECT_EQ(shown_box(), nullptr);
}

}  // namespace
}  // namespace quillo::platform::qt
