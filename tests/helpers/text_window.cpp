// A small X11 application for the capture's end-to-end tests and benchmark, three tools in one:
//   text-window TEXT [SELECTED]  a focused text window holding TEXT: all of it selected, none when
//                                SELECTED is "none", or all of it selected and offered as the
//                                PRIMARY selection when SELECTED is "primary" (as an editor does
//                                for a selection the user made); Control+C copies as any editor does
//   clipboard-set TEXT TYPE DATA owns the clipboard with TEXT as plain text and DATA under TYPE
//                                until it is ended or loses the clipboard
//   clipboard-get [TYPE]         prints the clipboard's plain text, or its data under TYPE
// The first two print "ready WINDOW-ID" on standard output once they are in place.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>

namespace {

void announce_ready(unsigned long window_id) {
  std::printf("ready %lu\n", window_id);
  std::fflush(stdout);
}

int text_window(const QString& text, const QString& selected) {
  QPlainTextEdit editor;
  editor.setWindowTitle("quillo-test-text-window");
  editor.setPlainText(text);
  if (selected != "none") editor.selectAll();
  // A selection made in code is not offered by itself, only one the user makes.
  if (selected == "primary") QApplication::clipboard()->setText(text, QClipboard::Selection);
  editor.resize(480, 240);
  editor.show();
  editor.activateWindow();
  editor.setFocus();
  QTimer::singleShot(100, [&editor] { announce_ready(editor.winId()); });
  return QApplication::exec();
}

int clipboard_set(const QString& text, const QString& type, const QByteArray& data) {
  auto* mime = new QMimeData;
  mime->setText(text);
  mime->setData(type, data);
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setMimeData(mime);
  QObject::connect(clipboard, &QClipboard::dataChanged, [clipboard] {
    if (!clipboard->ownsClipboard()) QApplication::quit();
  });
  QTimer::singleShot(0, [] { announce_ready(0); });
  return QApplication::exec();
}

int clipboard_get(const QString& type) {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  const QByteArray data = !mime ? QByteArray() : type.isEmpty() ? mime->text().toUtf8() : mime->data(type);
  std::fwrite(data.constData(), 1, static_cast<std::size_t>(data.size()), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList args = QApplication::arguments();
  const QString mode = args.value(1);
  if (mode == "text-window" && args.size() >= 3) return text_window(args[2], args.value(3, "all"));
  if (mode == "clipboard-set" && args.size() == 5) return clipboard_set(args[2], args[3], args[4].toUtf8());
  if (mode == "clipboard-get") return clipboard_get(args.value(2));
  std::fprintf(stderr, "usage: text-window TEXT [all|none|primary] | clipboard-set TEXT TYPE DATA | clipboard-get [TYPE]\n");
  return 2;
}
