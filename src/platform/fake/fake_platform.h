#pragma once
// In-memory platform for native tests: records what the product asks of the machine and lets
// the test decide every answer.
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fake_services.h"
#include "fake_task_runtime.h"
#include "platform.h"

namespace quillo::platform::fake {

class FakeProcess : public Process {
 public:
  void print_to_stderr(std::string_view line) override { stderr_lines.emplace_back(line); }
  void exit_process(int code) override {
    if (!exit_code) exit_code = code;
  }
  std::string executable_path() override { return executable; }
  std::vector<std::string> stderr_lines;
  std::optional<int> exit_code;
  std::string executable = "/opt/quillo/bin/quillo";
};

// Runs each body on a real thread; dropping the handle waits for it, so a test sees the thread's
// work done when the call that started it returns.
class FakeThreads : public Threads {
 public:
  Result<std::unique_ptr<JoinHandle>> spawn_thread(const std::string& name, std::size_t stack_size,
                                                   std::function<void()> body) override;
  struct Spawned {
    std::string name;
    std::size_t stack_size;
  };
  std::vector<Spawned> spawned;
  std::optional<std::string> refuse_spawn;  // the system error to report instead of starting
  std::optional<std::string> refuse_join;
};

class FakeWindow : public Window {
 public:
  explicit FakeWindow(WindowSpec spec, CallLog* calls = nullptr)
      : spec_(std::move(spec)), visible_(spec_.visible), calls_(calls) {}
  const std::string& label() const override { return spec_.label; }
  void show() override;
  void hide() override;
  void set_focus() override;
  void unminimize() override;
  Result<void> set_ignore_cursor_events(bool ignore) override;
  bool is_visible() const override { return visible_; }
  bool is_focused() const override { return focused_; }
  const WindowSpec& spec() const { return spec_; }
  void set_focused(bool focused) { focused_ = focused; }
  bool minimized = false;
  bool ignores_cursor_events = false;
  std::optional<std::string> refuse_ignore_cursor_events;

 private:
  void log(const std::string& what);
  WindowSpec spec_;
  bool visible_;
  bool focused_ = false;
  CallLog* calls_;
};

struct EmittedEvent {
  std::string target;  // a window label, or "*" for every page
  std::string event;
  Json payload;
  std::string text;  // the payload as the page receives it
};

class FakeApp;

class FakeDesktop : public Desktop {
 public:
  std::unique_ptr<AppBuilder> create_builder() override;

  // What the builder saw, in order.
  std::vector<std::string> plugin_order;
  std::vector<std::string> handler_order;
  std::optional<std::string> refuse_build;  // the error that build reports
  int loop_exit_code = 0;
  // Runs inside the fake loop after setup, with the app, before `run` returns.
  std::function<void(FakeApp&)> while_running;

  // The facilities every app of this desktop uses.
  FakeDialogs dialogs;
  FakeHttpClient http;
  FakeInstallation installation;

  // The apps built so far; they outlive `run` so tests can look at them afterwards.
  std::vector<std::unique_ptr<FakeApp>> apps;
  FakeApp* last_app = nullptr;

  // Last, so that its tasks are stopped and joined before anything they use goes away.
  FakeTaskRuntime tasks;
};

class FakeApp : public App, public AppHandle {
 public:
  FakeApp(FakeDesktop& desktop, FrameworkConfig config, std::vector<Plugin> plugins, CommandHandler commands,
          SetupHandler setup, WindowEventHandler window_events);

  // App
  AppHandle& handle() override { return *this; }
  int run(RunEventHandler on_run_event) override;

  // AppHandle. The thread that made the app is its main thread. Tasks posted from other threads
  // run at once on the posting thread, unless `hold_posted_tasks` is set: then they wait until
  // the test runs them with `run_posted_tasks`.
  void post_to_main_thread(std::function<void()> task) override;
  bool on_main_thread() const override { return std::this_thread::get_id() == main_thread_; }
  void emit_all(const std::string& event, const Json& payload) override;
  void emit_to(const std::string& label, const std::string& event, const Json& payload) override;
  void emit_text_to(const std::string& label, const std::string& event, const std::string& payload_json) override;
  Window* window(const std::string& label) override;
  // The fake's windows have no frames: the task runs at once, unless `hold_after_first_frame`.
  void after_first_frame(std::function<void()> task) override;
  void exit(int code) override { exit_requests.push_back(code); }
  void restart() override { ++restarts; }
  AppState& state() override { return state_; }
  TaskRuntime& tasks() override { return desktop_.tasks; }
  Dialogs& dialogs() override { return desktop_.dialogs; }
  HttpClient& http() override { return desktop_.http; }
  Installation& installation() override { return desktop_.installation; }
  void print_to_stderr(std::string_view line) override;
  DesktopServices& services() override { return services_; }

  // Test helpers.
  FakeWindow* fake_window(const std::string& label);
  const FrameworkConfig& config() const { return config_; }
  const std::vector<Plugin>& plugins() const { return plugins_; }
  // Calls the command handler as a page of `label` would and returns the answer, if any came.
  struct Answer {
    bool ok;
    Json value;
  };
  std::optional<Answer> invoke(const std::string& label, const std::string& command, const std::string& args_json);
  void send_window_event(const std::string& label, WindowEvent& event);
  void send_run_event(const RunEvent& event);
  // Runs the tasks posted from other threads so far, in order; gives how many ran.
  std::size_t run_posted_tasks();
  std::atomic<bool> hold_posted_tasks{false};
  // Keeps what waits for the first frame until `show_first_frame`.
  bool hold_after_first_frame = false;
  void show_first_frame();
  // Creates the configured windows not created yet; `run` calls it too, so a test may create and
  // prepare them first.
  void create_windows();

  // Tasks add to these from their threads: read them once the tasks have settled.
  std::vector<EmittedEvent> events;
  std::vector<std::string> stderr_lines;
  std::vector<int> exit_requests;
  std::atomic<int> restarts = 0;
  Result<void> setup_result;
  // What the builder was given, for tests that play a window's page.
  WebRequestHandlers web_requests;
  FakeServices fakes;
  FakeProcess process;  // the running application's diagnostics

 private:
  FakeDesktop& desktop_;
  FrameworkConfig config_;
  std::vector<Plugin> plugins_;
  CommandHandler commands_;
  SetupHandler setup_;
  WindowEventHandler window_events_;
  RunEventHandler run_events_;
  std::map<std::string, std::unique_ptr<FakeWindow>> windows_;
  std::vector<std::function<void()>> after_first_frame_;
  AppState state_;
  std::mutex record_mutex_;
  DesktopServices services_;
  std::thread::id main_thread_ = std::this_thread::get_id();
  std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace quillo::platform::fake
