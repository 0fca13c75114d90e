#include "page_leaving.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <memory>

namespace quillo::platform::qt {
namespace {

constexpr std::chrono::milliseconds kAskAgainAfter{10};

// What the waits share with the answers, which may come after the wait has given up.
struct Waiting {
  QPointer<QEventLoop> loop;
  int pages = 0;
};

// The page's own view of its visibility: once it reads "hidden", the page has run its handlers
// of the change, in the same task that made it.
void ask_until_hidden(QPointer<QWebEnginePage> page, std::shared_ptr<Waiting> waiting) {
  if (!page || !waiting->loop) return;
  page->runJavaScript(QStringLiteral("document.visibilityState"), [page, waiting](const QVariant& state) {
    if (!waiting->loop) return;
    if (state.toString() != QStringLiteral("hidden")) {
      QTimer::singleShot(kAskAgainAfter, waiting->loop.data(), [page, waiting] { ask_until_hidden(page, waiting); });
      return;
    }
    if (--waiting->pages == 0) waiting->loop->quit();
  });
}

}  // namespace

void hide_pages_and_wait(const std::vector<QWebEnginePage*>& pages, std::chrono::milliseconds limit) {
  if (pages.empty()) return;
  QEventLoop loop;
  auto waiting = std::make_shared<Waiting>();
  waiting->loop = &loop;
  waiting->pages = static_cast<int>(pages.size());
  for (QWebEnginePage* page : pages) {
    page->setVisible(false);
    ask_until_hidden(page, waiting);
  }
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace quillo::platform::qt
