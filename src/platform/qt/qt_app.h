#pragma once
#include <QApplication>
#include <QWebEngineProfile>
#include <QThread>
#include <map>
#include <memory>
#include <mutex>

#include "app.h"
#include "asset_scheme.h"
#include "curl_http_client.h"
#include "directory_installation.h"
#include "process.h"
#include "qt_dialogs.h"
#include "qt_services.h"
#include "single_instance.h"
#include "termination_signals.h"
#include "thread_task_runtime.h"
#include "web_window.h"
#include "x11_shortcut.h"

namespace quillo::platform::qt {

class QtApp : public App, public AppHandle {
 public:
  struct Handlers {
    CommandHandler commands;
    SetupHandler setup;
    WindowEventHandler window_events;
    WebRequestHandlers web_requests;
  };

  QtApp(std::unique_ptr<QApplication> application, FrameworkConfig config, Handlers handlers, Process& process);
  ~QtApp() override;

  Result<void> start_plugins(std::vector<Plugin>& plugins);

  // App
  AppHandle& handle() override { return *this; }
  int run(RunEventHandler on_run_event) override;

  // AppHandle
  void post_to_main_thread(std::function<void()> task) override;
  bool on_main_thread() const override;
  void emit_all(const std::string& event, const Json& payload) override;
  void emit_to(const std::string& label, const std::string& event, const Json& payload) override;
  void emit_text_to(const std::string& label, const std::string& event, const std::string& payload_json) override;
  Window* window(const std::string& label) override;
  void after_first_frame(std::function<void()> task) override;
  void exit(int code) override;
  void restart() override;
  AppState& state() override { return state_; }
  TaskRuntime& tasks() override { return tasks_; }
  Dialogs& dialogs() override { return dialogs_; }
  HttpClient& http() override { return http_; }
  Installation& installation() override { return installation_; }
  void print_to_stderr(std::string_view line) override { process_.print_to_stderr(line); }
  DesktopServices& services() override { return services_.services(); }

 private:
  void create_windows();
  // The windows' pages, those that wait for the others last.
  void load_pages();
  void run_setup();
  void first_frame_shown();
  void end_event_loop(int code);
  void end_web_engine();

  std::unique_ptr<QApplication> application_;
  QThread* const main_thread_;
  // Tasks posted after the web engine has ended are dropped: their target is gone.
  std::mutex posting_;
  bool ended_ = false;
  // Set by restart(): the new process starts once this one has let go of the pages' storage.
  bool restart_when_ended_ = false;
  FrameworkConfig config_;
  Handlers handlers_;
  Process& process_;
  // Taken at start: once an update has replaced the installed directory, the running
  // executable's own path names the removed old copy.
  std::string executable_path_;
  RunEventHandler run_events_;
  // Main thread only.
  bool first_frame_shown_ = false;
  std::vector<std::function<void()>> after_first_frame_;
  std::unique_ptr<QWebEngineProfile> profile_;
  std::map<std::string, std::unique_ptr<WebWindow>> windows_;
  std::vector<std::string> window_order_;
  SingleInstance single_instance_;
  TerminationSignals termination_signals_;
  std::unique_ptr<X11Shortcut> shortcut_;
  ThreadTaskRuntime tasks_;
  QtDialogs dialogs_;
  CurlHttpClient http_;
  DirectoryInstallation installation_;
  QtServices services_;
  // Last: its values (panels among them) may refer to the windows and services above.
  AppState state_;
};

}  // namespace quillo::platform::qt
