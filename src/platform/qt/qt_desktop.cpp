#include "qt_desktop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <unistd.h>

#include "qt_app.h"
#include "scene_graph_choice.h"

namespace quillo::platform::qt {
namespace {

QIcon icon_of(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    return {};
  }
  return QIcon(QPixmap::fromImage(
      QImage(image.rgba.data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888).copy()));
}

void append_chromium_flags() {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  auto add = [&flags](const char* flag) {
    if (flags.contains(flag)) return;
    if (!flags.isEmpty()) flags += ' ';
    flags += flag;
  };
  // WebAssembly threads for the speech model: several times faster than one thread.
  add("--enable-features=SharedArrayBuffer");
  // The pill keeps its timers and audio at full rate while hidden or covered; Chromium offers
  // this per process only.
  add("--disable-background-timer-throttling");
  add("--disable-renderer-backgrounding");
  add("--disable-backgrounding-occluded-windows");
  // The library page has its garbage collected once an open settles: the Blobs a long sarv leaves
  // keep browser memory registered until then, and the engine would put it off for many opens.
  // Flags given for the script engine in the environment are left as they are.
  if (!flags.contains("--js-flags")) add("--js-flags=--expose-gc");
  // Chromium's sandbox refuses to start as root.
  if (geteuid() == 0) add("--no-sandbox");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

class QtAppBuilder : public AppBuilder {
 public:
  QtAppBuilder(int& argc, char** argv, Process& process) : argc_(argc), argv_(argv), process_(process) {}

  void add_plugin(Plugin plugin) override { plugins_.push_back(std::move(plugin)); }
  void set_command_handler(CommandHandler handler) override { handlers_.commands = std::move(handler); }
  void set_setup(SetupHandler handler) override { handlers_.setup = std::move(handler); }
  void set_window_event_handler(WindowEventHandler handler) override {
    handlers_.window_events = std::move(handler);
  }
  void set_web_request_handlers(WebRequestHandlers handlers) override {
    handlers_.web_requests = std::move(handlers);
  }

  Result<std::unique_ptr<App>> build(FrameworkConfig config) override {
    append_chromium_flags();
    register_own_scheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    choose_scene_graph("/dev/dri");
    QCoreApplication::setApplicationName(QString::fromStdString(config.product_name));
    QCoreApplication::setOrganizationDomain(QString::fromStdString(config.identifier));
    auto application = std::make_unique<QApplication>(argc_, argv_);
    // Closing the library window only hides it; the pill lives on.
    application->setQuitOnLastWindowClosed(false);
    // Windows without an icon of their own, the alerts among them, show the application's.
    application->setWindowIcon(icon_of(config.window_icon));
    auto app = std::make_unique<QtApp>(std::move(application), std::move(config), std::move(handlers_), process_);
    if (Result<void> started = app->start_plugins(plugins_); !started) return Error{started.error()};
    return std::unique_ptr<App>(std::move(app));
  }

 private:
  int& argc_;
  char** argv_;
  Process& process_;
  std::vector<Plugin> plugins_;
  QtApp::Handlers handlers_;
};

}  // namespace

std::unique_ptr<AppBuilder> QtDesktop::create_builder() {
  return std::make_unique<QtAppBuilder>(argc_, argv_, process_);
}

}  // namespace quillo::platform::qt
