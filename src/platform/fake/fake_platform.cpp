/*
 * Runs an application without a real desktop. The builder collects plugins and handlers, `build`
 * moves them into a `FakeApp` that the desktop owns, and the caller gets a thin reference to it.
 * `run` then creates the windows, calls setup, sends Ready, hands control to the test's
 * `while_running` and finishes with Exit. Emitted events are recorded under one mutex because task
 * threads may add to them, while held main-thread tasks wait in a queue with a mutex of its own.
 */
#include "fake_platform.h"

#include <thread>
#include <utility>

#include "command_not_found.h"

namespace quillo::platform::fake {
namespace {

class FakeJoinHandle : public JoinHandle {
 public:
  FakeJoinHandle(std::thread thread, std::optional<std::string> refuse_join)
      : thread_(std::move(thread)), refuse_join_(std::move(refuse_join)) {}
  ~FakeJoinHandle() override {
    // Destroying a `std::thread` that is still joinable terminates the process, so a handle
    // dropped without `join` waits for its thread here.
    if (thread_.joinable()) thread_.join();
  }
  Result<void> join() override {
    thread_.join();
    // The thread has already finished at this point; the refusal changes only what the caller is
    // told.
    if (refuse_join_) return Error{*refuse_join_};
    return {};
  }

 private:
  std::thread thread_;
  std::optional<std::string> refuse_join_;
};

const char* plugin_name(const Plugin& plugin) {
  // `std::visit` needs an overload for each kind of plugin, so a new kind does not compile until
  // it is given a name here.
  struct Namer {
    const char* operator()(const SingleInstancePlugin&) const { return "single-instance"; }
    const char* operator()(const PanelPlugin&) const { return "panel"; }
    const char* operator()(const DialogPlugin&) const { return "dialog"; }
    const char* operator()(const UpdaterPlugin&) const { return "updater"; }
    const char* operator()(const GlobalShortcutPlugin&) const { return "global-shortcut"; }
  };
  return std::visit(Namer{}, plugin);
}

// What `build` hands out: the app itself stays with the desktop.
class AppRef : public App {
 public:
  explicit AppRef(FakeApp& app) : app_(app) {}
  AppHandle& handle() override { return app_; }
  int run(RunEventHandler on_run_event) override { return app_.run(std::move(on_run_event)); }

 private:
  // Owned by the desktop, which must therefore outlive this reference.
  FakeApp& app_;
};

class FakeBuilder : public AppBuilder {
 public:
  explicit FakeBuilder(FakeDesktop& desktop) : desktop_(desktop) {}
  void add_plugin(Plugin plugin) override {
    // The name has to be read before the next line moves the plugin away.
    desktop_.plugin_order.emplace_back(plugin_name(plugin));
    plugins_.push_back(std::move(plugin));
  }
  void set_command_handler(CommandHandler handler) override {
    desktop_.handler_order.emplace_back("commands");
    commands_ = std::move(handler);
  }
  void set_setup(SetupHandler handler) override {
    desktop_.handler_order.emplace_back("setup");
    setup_ = std::move(handler);
  }
  void set_window_event_handler(WindowEventHandler handler) override {
    desktop_.handler_order.emplace_back("window-events");
    window_events_ = std::move(handler);
  }
  void set_web_request_handlers(WebRequestHandlers handlers) override {
    desktop_.handler_order.emplace_back("web-requests");
    web_requests_ = std::move(handlers);
  }
  Result<std::unique_ptr<App>> build(FrameworkConfig config) override {
    // Checked before anything is moved, so a refused build leaves the builder's plugins and
    // handlers in place and adds no app.
    if (desktop_.refuse_build) return Error{*desktop_.refuse_build};
    desktop_.apps.push_back(std::make_unique<FakeApp>(desktop_, std::move(config), std::move(plugins_),
                                                      std::move(commands_), std::move(setup_),
                                                      std::move(window_events_)));
    desktop_.last_app = desktop_.apps.back().get();
    desktop_.last_app->web_requests = std::move(web_requests_);
    for (const Plugin& plugin : desktop_.last_app->plugins()) {
      // `install` receives the finished app, so it runs after `web_requests` is filled in, yet
      // before `run` creates windows or calls setup. An updater plugin without an installer is
      // skipped.
      if (auto* updater = std::get_if<UpdaterPlugin>(&plugin); updater && updater->install) {
        updater->install(*desktop_.last_app);
      }
    }
    return std::unique_ptr<App>(std::make_unique<AppRef>(*desktop_.last_app));
  }

 private:
  FakeDesktop& desktop_;
  std::vector<Plugin> plugins_;
  CommandHandler commands_;
  SetupHandler setup_;
  WindowEventHandler window_events_;
  WebRequestHandlers web_requests_;
};

}  // namespace

Result<std::unique_ptr<JoinHandle>> FakeThreads::spawn_thread(const std::string& name, std::size_t stack_size,
                                                              std::function<void()> body) {
  // A refused start leaves no entry in `spawned` and never runs the body.
  if (refuse_spawn) return Error{*refuse_spawn};
  // The stack size is only recorded; the thread itself runs with the default one.
  spawned.push_back({name, stack_size});
  return std::unique_ptr<JoinHandle>(std::make_unique<FakeJoinHandle>(std::thread(std::move(body)), refuse_join));
}

std::unique_ptr<AppBuilder> FakeDesktop::create_builder() { return std::make_unique<FakeBuilder>(*this); }

namespace {

bool has_panel_plugin(const std::vector<Plugin>& plugins) {
  for (const Plugin& plugin : plugins) {
    if (std::holds_alternative<PanelPlugin>(plugin)) return true;
  }
  return false;
}

}  // namespace

void FakeWindow::log(const std::string& what) {
  // Entries read like "main show" for a window labelled "main"; a window made without a call log
  // records nothing.
  if (calls_) calls_->push_back(spec_.label + " " + what);
}

void FakeWindow::show() {
  visible_ = true;
  // Showing also restores a minimized window, so no separate `unminimize` is needed, and only
  // "show" is logged.
  minimized = false;
  log("show");
}

void FakeWindow::hide() {
  visible_ = false;
  log("hide");
}

void FakeWindow::set_focus() {
  focused_ = true;
  log("focus");
}

void FakeWindow::unminimize() {
  minimized = false;
  log("unminimize");
}

Result<void> FakeWindow::set_ignore_cursor_events(bool ignore) {
  // Logged before the refusal, so a failed request still appears in the call log while the flag
  // keeps its old value.
  log(std::string("ignore cursor events ") + (ignore ? "1" : "0"));
  if (refuse_ignore_cursor_events) return Error{*refuse_ignore_cursor_events};
  ignores_cursor_events = ignore;
  return {};
}

// Members are initialized in the order of their declaration, not of this list. `process`, `fakes`
// and `plugins_` are declared before `services_`, which refers to them. The panel check must read
// the member `plugins_`, since the parameter of that name without the underscore has been moved
// from by then. Without a panel plugin the panel service is null.
FakeApp::FakeApp(FakeDesktop& desktop, FrameworkConfig config, std::vector<Plugin> plugins, CommandHandler commands,
                 SetupHandler setup, WindowEventHandler window_events)
    : desktop_(desktop),
      config_(std::move(config)),
      plugins_(std::move(plugins)),
      commands_(std::move(commands)),
      setup_(std::move(setup)),
      window_events_(std::move(window_events)),
      services_{process,
                has_panel_plugin(plugins_) ? &fakes.panels : nullptr,
                fakes.screens,
                fakes.pointer,
                fakes.menus,
                fakes.activation,
                fakes.data_directory,
                fakes.downloads,
                fakes.browser} {}

void FakeApp::create_windows() {
  for (const WindowSpec& spec : config_.windows) {
    // Existing windows are kept, so a test's preparations survive the call in `run`; of two specs
    // with the same label, the first wins.
    if (!windows_.count(spec.label)) windows_[spec.label] = std::make_unique<FakeWindow>(spec, &fakes.calls);
  }
}

int FakeApp::run(RunEventHandler on_run_event) {
  run_events_ = std::move(on_run_event);
  create_windows();
  if (setup_) setup_result = setup_(*this);
  // A failed setup ends the run with 1: neither Ready nor Exit is sent and `while_running` is not
  // called. The windows exist already, because setup may look them up.
  if (!setup_result) return 1;
  send_run_event({RunEventKind::Ready});
  if (desktop_.while_running) desktop_.while_running(*this);
  send_run_event({RunEventKind::Exit, false, desktop_.loop_exit_code});
  return desktop_.loop_exit_code;
}

void FakeApp::after_first_frame(std::function<void()> task) {
  if (!hold_after_first_frame) return task();
  after_first_frame_.push_back(std::move(task));
}

void FakeApp::show_first_frame() {
  hold_after_first_frame = false;
  // The hold is lifted and the list emptied before the first task runs. A task that calls
  // `after_first_frame` again is then run at once, without changing the list being walked.
  for (auto& task : std::exchange(after_first_frame_, {})) task();
}

void FakeApp::post_to_main_thread(std::function<void()> task) {
  // On the main thread a task runs before this returns even while tasks are held, so it can
  // overtake those already queued.
  if (on_main_thread() || !hold_posted_tasks) {
    task();
    return;
  }
  std::lock_guard lock(posted_mutex_);
  posted_.push_back(std::move(task));
}

std::size_t FakeApp::run_posted_tasks() {
  std::deque<std::function<void()>> tasks;
  {
    // The lock covers only the swap. Tasks run without it, so they can cause further posts without
    // a deadlock; what is queued meanwhile waits for the next call and is not in the returned
    // count.
    std::lock_guard lock(posted_mutex_);
    tasks.swap(posted_);
  }
  for (auto& task : tasks) task();
  return tasks.size();
}

void FakeApp::emit_all(const std::string& event, const Json& payload) {
  std::lock_guard lock(record_mutex_);
  events.push_back({"*", event, payload, page_json_text(payload)});
}

void FakeApp::emit_to(const std::string& label, const std::string& event, const Json& payload) {
  std::lock_guard lock(record_mutex_);
  events.push_back({label, event, payload, page_json_text(payload)});
}

void FakeApp::emit_text_to(const std::string& label, const std::string& event, const std::string& payload_json) {
  std::lock_guard lock(record_mutex_);
  // The text is kept exactly as given, while the parsed copy lets tests look at values regardless
  // of formatting.
  events.push_back({label, event, Json::parse(payload_json), payload_json});
}

void FakeApp::print_to_stderr(std::string_view line) {
  std::lock_guard lock(record_mutex_);
  process.print_to_stderr(line);
}

Window* FakeApp::window(const std::string& label) { return fake_window(label); }

FakeWindow* FakeApp::fake_window(const std::string& label) {
  // Gives null for an unknown label, and for every label until `create_windows` has run.
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::optional<FakeApp::Answer> FakeApp::invoke(const std::string& label, const std::string& command,
                                               const std::string& args_json) {
  // The slot is shared with the callback, so it stays valid if the callback outlives this call. An
  // answer that arrives after the return is not seen by the caller, who got none.
  auto answer = std::make_shared<std::optional<Answer>>();
  {
    Responder responder([answer](bool ok, const Json& value) { *answer = Answer{ok, value}; });
    // A handler returning false means it does not know the command; that case and a missing
    // handler both get the "not found" rejection.
    if (!commands_ || !commands_(*this, Invocation{label, command, args_json, responder})) {
      responder.reject(command_not_found(command));
    }
  }
  return *answer;
}

void FakeApp::send_window_event(const std::string& label, WindowEvent& event) {
  // The event is passed on by reference, so the test can read afterwards what the handler changed
  // in it.
  if (window_events_) window_events_(*this, label, event);
}

void FakeApp::send_run_event(const RunEvent& event) {
  // The handler is stored only when `run` starts, so events sent earlier are dropped.
  if (run_events_) run_events_(*this, event);
}

}  // namespace quillo::platform::fake
