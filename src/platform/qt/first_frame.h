#pragma once
// Tells when a web window has shown its page: the first frame its view paints after the page's
// load, or the load itself for a window not shown, or a time limit should no frame come.
#include <QObject>
#include <functional>

namespace quillo::platform::qt {

class WebWindow;

class FirstFrameWatch : public QObject {
 public:
  // Calls `shown` once, on the main thread; the watch deletes itself afterwards.
  static void watch(WebWindow& window, std::function<void()> shown);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FirstFrameWatch(WebWindow& window, std::function<void()> shown);
  void loaded();
  void done();

  WebWindow& window_;
  std::function<void()> shown_;
  bool loaded_ = false;
};

}  // namespace quillo::platform::qt
