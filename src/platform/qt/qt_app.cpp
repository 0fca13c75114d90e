#include "qt_app.h"

#include <QDir>
#include <filesystem>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWebEngineSettings>
#include <utility>

#include "command_not_found.h"
#include "data_directory.h"
#include "first_frame.h"
#include "page_leaving.h"
#include "page_navigation.h"
#include "profile_downloads.h"

namespace quillo::platform::qt {
namespace {

// Long enough for pages on a busy machine to store what they kept back; short enough that a
// page that hangs holds no quit for long.
constexpr std::chrono::milliseconds kPagesLeaveLimit{3000};

DirectoryInstallation installation_of(const std::string& executable_path) {
  const std::filesystem::path path(executable_path);
  return DirectoryInstallation(path.parent_path().string(), path.filename().string());
}

std::vector<std::string> launch_arguments() {
  std::vector<std::string> args;
  for (const QString& arg : QCoreApplication::arguments()) args.push_back(arg.toStdString());
  return args;
}

}  // namespace

QtApp::QtApp(std::unique_ptr<QApplication> application, FrameworkConfig config, Handlers handlers,
             Process& process)
    : application_(std::move(application)),
      main_thread_(application_->thread()),
      config_(std::move(config)),
      handlers_(std::move(handlers)),
      process_(process),
      executable_path_(process.executable_path()),
      termination_signals_([this] { end_event_loop(0); }),
      dialogs_([this](std::function<void()> task) { post_to_main_thread(std::move(task)); }, config_.product_name,
               [this](const std::string& label) -> QWidget* {
                 auto it = windows_.find(label);
                 return it == windows_.end() ? nullptr : it->second.get();
               }),
      installation_(installation_of(executable_path_)),
      services_(process, config_.identifier) {}

QtApp::~QtApp() {
  windows_.clear();
  profile_.reset();
}

Result<void> QtApp::start_plugins(std::vector<Plugin>& plugins) {
  for (Plugin& plugin : plugins) {
    if (auto* single = std::get_if<SingleInstancePlugin>(&plugin)) {
      const InstanceChannel channel =
          SingleInstance::channel_for(config_.identifier, qEnvironmentVariable("XDG_RUNTIME_DIR"));
      if (SingleInstance::hand_over_to_running(channel, launch_arguments())) {
        process_.exit_process(0);
        return Error{"handed over to the running instance"};
      }
      auto handler = single->on_second_instance;
      const bool listening = single_instance_.listen(channel, [this, handler](const auto& args, const auto& cwd) {
        if (handler) handler(*this, args, cwd);
      });
      if (!listening) return Error{"cannot open the single-instance channel " + channel.name.toStdString()};
    } else if (auto* updater = std::get_if<UpdaterPlugin>(&plugin)) {
      if (updater->install) updater->install(*this);
    } else if (auto* global = std::get_if<GlobalShortcutPlugin>(&plugin)) {
      shortcut_ = std::make_unique<X11Shortcut>();
      for (const Shortcut& shortcut : global->shortcuts) {
        services_.menus().add_global_shortcut(shortcut);
        auto handler = global->handler;
        Result<void> grabbed = shortcut_->grab(shortcut, [this, handler](const Shortcut& s, const ShortcutEvent& e) {
          if (handler) handler(*this, s, e);
        });
        if (!grabbed) return grabbed;
      }
    }
    if (std::holds_alternative<PanelPlugin>(plugin)) services_.enable_panels();
    // The dialog and updater facilities need no start-up work of their own.
  }
  return {};
}

void QtApp::create_windows() {
  const QString storage = QString::fromStdString(application_data_directory(config_.identifier)) + "/webengine";
  profile_ = std::make_unique<QWebEngineProfile>(QStringLiteral("quillo"));
  profile_->setPersistentStoragePath(storage);
  profile_->setCachePath(storage + "/cache");
  // The pill plays a reading as soon as its first section is recorded; its panel never takes focus,
  // so no user gesture ever reaches the page, and Qt WebEngine refuses play() without one by default.
  profile_->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  profile_->installUrlSchemeHandler(kOwnScheme, new AssetSchemeHandler(config_.answer_asset, profile_.get()));
  route_downloads(*profile_, *this, handlers_.web_requests.download, handlers_.web_requests.download_done);
  for (const WindowSpec& spec : config_.windows) {
    auto commands = [this](Invocation invocation) {
      const Responder responder = invocation.responder;
      const std::string name = invocation.command;
      if (!handlers_.commands || !handlers_.commands(*this, std::move(invocation))) {
        responder.reject(command_not_found(name));
      }
    };
    auto events = [this](const std::string& label, WindowEvent& event) {
      if (handlers_.window_events) handlers_.window_events(*this, label, event);
    };
    auto window = std::make_unique<WebWindow>(spec, profile_.get(), commands, events);
    route_navigation(*window->page(), *this, handlers_.web_requests.navigation);
    if (spec.visible) window->show();
    window_order_.push_back(spec.label);
    windows_[spec.label] = std::move(window);
  }
  load_pages();
}

void QtApp::load_pages() {
  std::vector<WebWindow*> first, later;
  for (const WindowSpec& spec : config_.windows) {
    (spec.page_after_others ? later : first).push_back(windows_[spec.label].get());
  }
  if (first.empty()) first.swap(later);
  if (first.empty()) return first_frame_shown();
  auto waiting = std::make_shared<std::size_t>(first.size());
  for (WebWindow* window : first) {
    // Until the window has shown its loaded page: the later pages' processes would otherwise take
    // the machine and the main thread while its first frame is still being drawn.
    FirstFrameWatch::watch(*window, [this, waiting, later] {
      if (--*waiting > 0) return;
      first_frame_shown();
      for (WebWindow* deferred : later) deferred->load_page();
    });
    window->load_page();
  }
}

void QtApp::first_frame_shown() {
  first_frame_shown_ = true;
  for (auto& task : std::exchange(after_first_frame_, {})) task();
}

void QtApp::after_first_frame(std::function<void()> task) {
  post_to_main_thread([this, task = std::move(task)]() mutable {
    if (first_frame_shown_) return task();
    after_first_frame_.push_back(std::move(task));
  });
}

void QtApp::run_setup() {
  if (!handlers_.setup) return;
  Result<void> result = handlers_.setup(*this);
  if (!result) {
    process_.print_to_stderr("Failed to setup app: " + result.error());
    process_.exit_process(1);
  }
}

int QtApp::run(RunEventHandler on_run_event) {
  run_events_ = std::move(on_run_event);
  create_windows();
  QTimer::singleShot(0, application_.get(), [this] {
    run_setup();
    if (run_events_) run_events_(*this, RunEvent{RunEventKind::Ready});
  });
  const int code = QApplication::exec();
  if (run_events_) run_events_(*this, RunEvent{RunEventKind::Exit, false, code});
  end_web_engine();
  return code;
}

// Leaves the main loop (and any dialog's loop inside it) without asking the windows to close:
// the library window refuses closing, and QCoreApplication::quit() would give up on it.
void QtApp::end_event_loop(int code) { QCoreApplication::exit(code); }

void QtApp::end_web_engine() {
  {
    std::lock_guard lock(posting_);
    ended_ = true;
  }
  // A launch from now on starts afresh instead of handing over to a process that is ending.
  single_instance_ = SingleInstance();
  // The pages' last writes first: only then are the views let go.
  std::vector<QWebEnginePage*> pages;
  for (const auto& [label, window] : windows_) pages.push_back(window->page());
  hide_pages_and_wait(pages, kPagesLeaveLimit);
  // Views before their profile, the profile before the QApplication, whose end runs Chromium's
  // shutdown: only then are the pages' last writes on disk (local storage holds them back for
  // seconds). Moved out first: nothing finds a window while they go.
  auto windows = std::move(windows_);
  windows_.clear();
  windows.clear();
  profile_.reset();
  application_.reset();
  // After the storage is let go of, or the new process would open it beside this one.
  if (restart_when_ended_) QProcess::startDetached(QString::fromStdString(executable_path_), {});
}

void QtApp::post_to_main_thread(std::function<void()> task) {
  const bool here = on_main_thread();
  {
    std::lock_guard lock(posting_);
    if (ended_) return;
    if (!here) {
      QMetaObject::invokeMethod(application_.get(), std::move(task), Qt::QueuedConnection);
      return;
    }
  }
  task();
}

bool QtApp::on_main_thread() const { return QThread::currentThread() == main_thread_; }

void QtApp::emit_all(const std::string& event, const Json& payload) {
  const std::string text = page_json_text(payload);
  post_to_main_thread([this, event, text] {
    for (const std::string& label : window_order_) {
      windows_[label]->bridge().send_event(QString::fromStdString(event), QString::fromStdString(text));
    }
  });
}

void QtApp::emit_to(const std::string& label, const std::string& event, const Json& payload) {
  emit_text_to(label, event, page_json_text(payload));
}

void QtApp::emit_text_to(const std::string& label, const std::string& event, const std::string& text) {
  post_to_main_thread([this, label, event, text] {
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    it->second->bridge().send_event(QString::fromStdString(event), QString::fromStdString(text));
  });
}

Window* QtApp::window(const std::string& label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}


void QtApp::exit(int code) {
  post_to_main_thread([this, code] { end_event_loop(code); });
}

void QtApp::restart() {
  post_to_main_thread([this] {
    restart_when_ended_ = true;
    end_event_loop(0);
  });
}

}  // namespace quillo::platform::qt
