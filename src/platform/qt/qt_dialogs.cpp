#include "qt_dialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace quillo::platform::qt {
namespace {

void show_dialog(const MessageDialog& dialog, const std::string& window_title, QWidget* parent) {
  const auto icon = dialog.style == DialogStyle::Warning ? QMessageBox::Warning : QMessageBox::Information;
  auto* box = new QMessageBox(icon, QString::fromStdString(window_title), QString::fromStdString(dialog.title),
                              QMessageBox::NoButton, parent);
  // Left to guess, the box draws text that looks like markup as markup: a page's title could then
  // draw fake buttons or load local files as images.
  box->setTextFormat(Qt::PlainText);
  box->setInformativeText(QString::fromStdString(dialog.message));
  if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    informative->setTextFormat(Qt::PlainText);
  }
  box->setAttribute(Qt::WA_DeleteOnClose);
  // A question belongs to the window that asked it: that window waits for the answer, the others
  // go on. Without a window, the dialog blocks nothing.
  box->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::NonModal);
  std::vector<QPushButton*> buttons;
  if (dialog.buttons.empty()) {
    buttons.push_back(box->addButton(QMessageBox::Ok));
  } else {
    for (std::size_t i = 0; i < dialog.buttons.size(); ++i) {
      const auto role = i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
      buttons.push_back(box->addButton(QString::fromStdString(dialog.buttons[i]), role));
    }
  }
  box->setDefaultButton(buttons.front());
  auto on_answer = dialog.on_answer;
  QObject::connect(box, &QMessageBox::finished, box, [box, buttons, on_answer] {
    if (!on_answer) return;
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (box->clickedButton() == static_cast<QAbstractButton*>(buttons[i])) chosen = i;
    }
    on_answer(chosen);
  });
  box->show();
  // An accessory application is not active; without this the dialog would open behind the
  // window the user is working in.
  box->raise();
  box->activateWindow();
}

}  // namespace

void QtDialogs::present(MessageDialog dialog) {
  post_to_main_([dialog = std::move(dialog), title = window_title_, find = find_window_] {
    QWidget* parent = find && !dialog.parent_label.empty() ? find(dialog.parent_label) : nullptr;
    show_dialog(dialog, title, parent);
  });
}

}  // namespace quillo::platform::qt
