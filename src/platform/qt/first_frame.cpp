#include "first_frame.h"

#include <QEvent>
#include <QTimer>
#include <QWebEnginePage>

#include "web_window.h"

namespace quillo::platform::qt {
namespace {

// A shown window whose view paints nothing after its load (a paint path without paint events)
// holds up what waits for it no longer than this.
constexpr int kFrameLimitMs = 1000;

}  // namespace

void FirstFrameWatch::watch(WebWindow& window, std::function<void()> shown) {
  new FirstFrameWatch(window, std::move(shown));
}

FirstFrameWatch::FirstFrameWatch(WebWindow& window, std::function<void()> shown)
    : QObject(&window), window_(window), shown_(std::move(shown)) {
  connect(window.page(), &QWebEnginePage::loadFinished, this, [this](bool) { loaded(); });
}

void FirstFrameWatch::loaded() {
  if (loaded_) return;
  loaded_ = true;
  // The view's content is drawn by the widget it hands the focus to.
  QWidget* content = window_.focusProxy();
  if (!window_.isVisible() || content == nullptr) return done();
  content->installEventFilter(this);
  QTimer::singleShot(kFrameLimitMs, this, [this] { done(); });
}

bool FirstFrameWatch::eventFilter(QObject* watched, QEvent* event) {
  // Once the frame is painted: what waits must not run inside the paint.
  if (event->type() == QEvent::Paint) QTimer::singleShot(0, this, [this] { done(); });
  return QObject::eventFilter(watched, event);
}

void FirstFrameWatch::done() {
  if (!shown_) return;
  if (QWidget* content = window_.focusProxy()) content->removeEventFilter(this);
  auto shown = std::move(shown_);
  shown_ = nullptr;
  deleteLater();
  shown();
}

}  // namespace quillo::platform::qt
