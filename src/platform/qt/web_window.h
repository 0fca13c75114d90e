/*
 * Joins two interfaces in one object: the application drives the window through Window, and Qt
 * delivers events to the protected handlers, which pass them to the sink given at construction.
 */
#pragma once
// A configured window: a top-level web view with the page bridge attached.
#include <QWebEngineView>

#include "app.h"
#include "host_bridge.h"

class QWebEngineProfile;
class QWebChannel;

namespace quillo::platform::qt {

class WebWindow : public QWebEngineView, public Window {
 public:
  using EventSink = std::function<void(const std::string& label, WindowEvent&)>;

  // Leaves the window hidden and without a page; load_page() and show() follow.
  WebWindow(const WindowSpec& spec, QWebEngineProfile* profile, HostBridge::Sink commands, EventSink events);

  // Window
  const std::string& label() const override { return spec_.label; }
  void show() override;
  void hide() override;
  void set_focus() override;
  void unminimize() override;
  Result<void> set_ignore_cursor_events(bool ignore) override;
  // Qt counts a minimized or covered window as visible too.
  bool is_visible() const override { return isVisible(); }
  bool is_focused() const override { return isActiveWindow(); }

  void load_page();
  HostBridge& bridge() { return *bridge_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void apply_spec();
  void send(WindowEventKind kind);

  // The window's own copy; label() returns a reference into it, valid as long as the window lives.
  WindowSpec spec_;
  EventSink events_;
  HostBridge* bridge_ = nullptr;
  QWebChannel* channel_ = nullptr;
};

}  // namespace quillo::platform::qt
