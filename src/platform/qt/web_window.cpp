/*
 * Builds a top-level web view from a WindowSpec and reports what happens to it. The constructor
 * first joins page, channel, bridge and start script, then applies the spec while the window is
 * still hidden; load_page() is a separate, later call, so the script is registered before the
 * first document exists. Qt's close, activation, move and resize events go to the one event sink
 * under the window's label, and a close request is the case where the sink's answer is read back.
 */
#include "web_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace quillo::platform::qt {
namespace {

// A resource that cannot be opened gives an empty string, not an error.
QString read_resource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The web channel's client and our bootstrap, run before any script of the page.
QWebEngineScript bridge_script() {
  QWebEngineScript script;
  script.setName(QStringLiteral("quillo-host-bridge"));
  // The newline keeps an unfinished last line of the first script, such as a // comment, from
  // swallowing the start of the second.
  script.setSourceCode(read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QStringLiteral("\n") +
                       read_resource(QStringLiteral(":/quillo/host-bridge.js")));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  // Must be the world given to setWebChannel(), since the channel's transport object exists in
  // that world alone.
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

}  // namespace

WebWindow::WebWindow(const WindowSpec& spec, QWebEngineProfile* profile, HostBridge::Sink commands,
                     EventSink events)
    : spec_(spec), events_(std::move(events)) {
  // The view is the page's parent and the page the channel's, so Qt deletes them with the window.
  auto* page = new QWebEnginePage(profile, this);
  channel_ = new QWebChannel(page);
  bridge_ = new HostBridge(QString::fromStdString(spec_.label), page, std::move(commands), page);
  channel_->registerObject(QStringLiteral("host"), bridge_);
  page->setWebChannel(channel_, QWebEngineScript::MainWorld);
  page->scripts().insert(bridge_script());
  setPage(page);
  apply_spec();
}

void WebWindow::apply_spec() {
  setWindowTitle(QString::fromStdString(spec_.title));
  // Every window bears the same title; the role tells them apart (WM_WINDOW_ROLE).
  setWindowRole(QString::fromStdString(spec_.label));
  Qt::WindowFlags flags = Qt::Window;
  if (!spec_.decorations) flags |= Qt::FramelessWindowHint;
  if (spec_.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  // On X11 a tool window is left out of taskbars and pagers.
  if (spec_.skip_taskbar) flags = (flags & ~Qt::Window) | Qt::Tool;
  setWindowFlags(flags);
  if (!spec_.focus) setAttribute(Qt::WA_ShowWithoutActivating);
  if (spec_.transparent) {
    setAttribute(Qt::WA_TranslucentBackground);
    page()->setBackgroundColor(Qt::transparent);
  }
  const QSize size(static_cast<int>(spec_.size.width), static_cast<int>(spec_.size.height));
  if (spec_.resizable) {
    resize(size);
    if (spec_.min_size) {
      setMinimumSize(static_cast<int>(spec_.min_size->width), static_cast<int>(spec_.min_size->height));
    }
  } else {
    // A fixed size sets both minimum and maximum, so min_size plays no part here.
    setFixedSize(size);
  }
  if (spec_.center) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      // The available area leaves out panels. With an area of 1920x1040 at the origin, center() is
      // (959, 519), and an 800x600 window goes to (559, 219).
      move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
  }
}

void WebWindow::load_page() {
  QUrl url;
  url.setScheme(kOwnScheme);
  url.setHost(kOwnHost);
  // A URL with a host needs a path that starts with a slash: a page "a.html" becomes "/a.html".
  url.setPath("/" + QString::fromStdString(spec_.page));
  load(url);
}

// The qualified name reaches QWidget's show(); a plain call would enter this override again
// without end.
void WebWindow::show() { QWebEngineView::show(); }
void WebWindow::hide() { QWebEngineView::hide(); }

void WebWindow::set_focus() {
  raise();
  activateWindow();
}

void WebWindow::unminimize() {
  // Clears the one bit, so a maximized window comes back maximized.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
}

Result<void> WebWindow::set_ignore_cursor_events(bool ignore) {
  // Leaving early spares an unchanged window the hide and show below.
  if (windowFlags().testFlag(Qt::WindowTransparentForInput) == ignore) return {};
  // Qt hides a window whose flags change.
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowTransparentForInput, ignore);
  // A window manager's frame around the window would still catch the clicks.
  setWindowFlag(Qt::X11BypassWindowManagerHint, ignore);
  if (visible) QWebEngineView::show();
  return {};
}

void WebWindow::send(WindowEventKind kind) {
  WindowEvent event{kind};
  // What the sink writes into this event is dropped; closeEvent() builds its own to read the
  // answer.
  events_(spec_.label, event);
}

void WebWindow::closeEvent(QCloseEvent* event) {
  WindowEvent request{WindowEventKind::CloseRequested};
  // The sink must set prevent_close before it returns, as the answer is read right after the call.
  events_(spec_.label, request);
  if (request.prevent_close) {
    event->ignore();
    return;
  }
  QWebEngineView::closeEvent(event);
}

void WebWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    send(isActiveWindow() ? WindowEventKind::Focused : WindowEventKind::Unfocused);
  }
  QWebEngineView::changeEvent(event);
}

void WebWindow::moveEvent(QMoveEvent* event) {
  QWebEngineView::moveEvent(event);
  send(WindowEventKind::Moved);
}

void WebWindow::resizeEvent(QResizeEvent* event) {
  QWebEngineView::resizeEvent(event);
  send(WindowEventKind::Resized);
}

}  // namespace quillo::platform::qt
