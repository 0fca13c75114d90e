// The engine's own floor for a start: a bare Qt WebEngine view, the size of the library window,
// showing a small local page of a heading and a few cards. Nothing else runs in the process.
//   quillo_bench_bare_engine
// Its window carries the role "floor", so the screen watcher finds it.
#include <QApplication>
#include <QWebEngineView>

#include <unistd.h>

#include "scene_graph_choice.h"

namespace {

constexpr char kPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><style>
body { margin: 0; background: #fbeee2; font: 14px sans-serif; color: #231f1c; }
main { width: 640px; margin: 24px auto; }
h2 { font-size: 28px; }
.grid { display: grid; grid-template-columns: repeat(2, 1fr); gap: 16px; }
.card { height: 120px; border-radius: 12px; background: #3a2f2a; color: #fbeee2; padding: 12px; }
</style></head><body><main><h2>A small local page</h2><div class="grid">
<div class="card">One</div><div class="card">Two</div><div class="card">Three</div>
<div class="card">Four</div><div class="card">Five</div><div class="card">Six</div>
</div></main></body></html>)";

}  // namespace

int main(int argc, char** argv) {
  // The same engine set-up as the application's, so that the floor draws on the same path.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // Chromium's sandbox refuses to start as root.
  if (geteuid() == 0) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox");
  quillo::platform::qt::choose_scene_graph("/dev/dri");
  QApplication application(argc, argv);
  QWebEngineView view;
  view.setWindowRole(QStringLiteral("floor"));
  view.resize(980, 820);
  view.setHtml(QString::fromUtf8(kPage));
  view.show();
  return QApplication::exec();
}
