#pragma once
// The desktop framework: an application built from plugins and handlers, with windows that
// each host one web view of the application's own pages, commands from pages and events to them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.h"
#include "dialogs.h"
#include "http_client.h"
#include "installation.h"
#include "desktop_services.h"
#include "invocation.h"
#include "result.h"
#include "shortcut.h"
#include "task_runtime.h"
#include "web_requests.h"
#include "window_spec.h"

namespace quillo::platform {

enum class RunEventKind { Ready, Reopen, ExitRequested, Exit };

struct RunEvent {
  RunEventKind kind = RunEventKind::Ready;
  bool has_visible_windows = false;  // with Reopen
  int exit_code = 0;                 // with Exit
};

enum class WindowEventKind { CloseRequested, Focused, Unfocused, Moved, Resized, Destroyed };

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::CloseRequested;
  // Set by a CloseRequested handler to keep the window open.
  bool prevent_close = false;
};

// One window of the configuration. Used on the main thread only.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void set_focus() = 0;
  virtual void unminimize() = 0;
  // Lets every mouse event pass through the window to whatever lies below it.
  virtual Result<void> set_ignore_cursor_events(bool ignore) = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_focused() const = 0;
};

// What callbacks get to act on the running application. Safe to use from any thread except
// `window`, which belongs to the main thread.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  // Runs `task` on the main thread: at once when called there, otherwise queued.
  virtual void post_to_main_thread(std::function<void()> task) = 0;
  virtual bool on_main_thread() const = 0;
  virtual void emit_all(const std::string& event, const Json& payload) = 0;
  virtual void emit_to(const std::string& label, const std::string& event, const Json& payload) = 0;
  // The same with a payload already written as JSON text, for payloads whose key order matters.
  virtual void emit_text_to(const std::string& label, const std::string& event, const std::string& payload_json) = 0;
  virtual Window* window(const std::string& label) = 0;
  // Runs `task` on the main thread once the windows whose pages load first have shown their
  // first frame, or at once when they have: for start-up work that no one waits for and that
  // would otherwise take the machine from that frame.
  virtual void after_first_frame(std::function<void()> task) = 0;
  virtual void exit(int code) = 0;
  virtual void restart() = 0;

  // The facilities of the running application.
  virtual AppState& state() = 0;
  virtual TaskRuntime& tasks() = 0;
  virtual Dialogs& dialogs() = 0;
  virtual HttpClient& http() = 0;
  virtual Installation& installation() = 0;
  // Writes one diagnostic line; the newline is added here.
  virtual void print_to_stderr(std::string_view line) = 0;
  // Panels, screens, pointer, menus and the activation policy.
  virtual DesktopServices& services() = 0;
};

using SecondInstanceHandler =
    std::function<void(AppHandle&, const std::vector<std::string>& args, const std::string& cwd)>;
using ShortcutHandler = std::function<void(AppHandle&, const Shortcut&, const ShortcutEvent&)>;
// Answers false for a name it does not know; the framework then rejects the call with
// "Command NAME not found".
using CommandHandler = std::function<bool(AppHandle&, Invocation)>;
using SetupHandler = std::function<Result<void>(AppHandle&)>;
using WindowEventHandler = std::function<void(AppHandle&, const std::string& label, WindowEvent&)>;
using RunEventHandler = std::function<void(AppHandle&, const RunEvent&)>;

struct SingleInstancePlugin {
  SecondInstanceHandler on_second_instance;
};
struct PanelPlugin {};
struct DialogPlugin {};
struct UpdaterPlugin {
  // Called once while the application is built, to register the updater's own state.
  std::function<void(AppHandle&)> install;
};
struct GlobalShortcutPlugin {
  std::vector<Shortcut> shortcuts;
  ShortcutHandler handler;
};
using Plugin = std::variant<SingleInstancePlugin, PanelPlugin, DialogPlugin, UpdaterPlugin, GlobalShortcutPlugin>;

// The answer of the application's own origin for one path.
struct AssetReply {
  bool found = false;
  std::string mime;
  std::shared_ptr<const std::string> body;  // decompressed; shared so large bodies are never copied
  std::string message;  // when not found
};
using AssetAnswer = std::function<AssetReply(std::string_view path)>;

// 4 bytes a pixel (red, green, blue, alpha), rows from the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

struct FrameworkConfig {
  std::string product_name;
  std::string identifier;  // names the data directory and the single-instance channel
  std::vector<WindowSpec> windows;
  AssetAnswer answer_asset;
  Json plugin_config = Json::object();  // sections by plugin name, e.g. "updater"
  RgbaImage window_icon;                // the application's and every window's icon
};

class App {
 public:
  virtual ~App() = default;
  virtual AppHandle& handle() = 0;
  // Creates the configured windows, calls setup from inside the loop, and runs the loop.
  // Returns the loop's exit code.
  virtual int run(RunEventHandler on_run_event) = 0;
};

class AppBuilder {
 public:
  virtual ~AppBuilder() = default;
  virtual void add_plugin(Plugin plugin) = 0;
  virtual void set_command_handler(CommandHandler handler) = 0;
  virtual void set_setup(SetupHandler handler) = 0;
  virtual void set_window_event_handler(WindowEventHandler handler) = 0;
  // Without handlers a window loads any address it is sent to, and every download is refused.
  virtual void set_web_request_handlers(WebRequestHandlers handlers) = 0;
  // Starts every plugin; the single-instance plugin may end the process here.
  virtual Result<std::unique_ptr<App>> build(FrameworkConfig config) = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual std::unique_ptr<AppBuilder> create_builder() = 0;
};

}  // namespace quillo::platform
