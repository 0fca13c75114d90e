/*
 * Takes the process from configuration to the end of the event loop. The configuration is built on
 * a thread of its own and joined, then feeds the install-location check, the updater plugin, the
 * asset server and the framework's settings. Plugins and handlers go to the builder before the
 * build; the context and platform access go into the application's state after it and before the
 * loop runs. A step that fails on the way prints its reason and ends the process with a non-zero
 * status.
 */
#include "app_main.h"

#include <cstdlib>
#include <optional>

#include "app_context.h"
#include "app_handlers.h"
#include "commands.h"
#include "asset_server.h"
#include "downloads.h"
#include "install_location.h"
#include "outside_links.h"
#include "release_updater.h"
#include "platform_access.h"

namespace quillo::shell {
namespace {

// The error text for a failed spawn repeats this size as "8MiB", so the two have to change
// together.
constexpr std::size_t kConfigStackBytes = 8 * 1024 * 1024;
constexpr int kConfigFailedStatus = 101;
constexpr int kFatalStatus = 1;
constexpr char kReadShortcut[] = "alt+cmd+t";
constexpr char kRuntimeWasm[] = "/runtime/ort-wasm-simd-threaded.wasm";

// Callers return straight after this, so no later start-up step runs even if `exit_process` comes
// back.
void fatal(platform::Process& process, const std::string& message) {
  process.print_to_stderr(message);
  process.exit_process(kFatalStatus);
}

config::Identity identity_for_this_build() {
  config::Identity identity = config::product_identity();
#ifdef QUILLO_TEST_HOOKS
  // Lets the integration tests reach the configuration failure; release builds have no such switch.
  if (std::getenv("QUILLO_TEST_BREAK_CONFIG") != nullptr) identity.version = "not-a-version";
#endif
  return identity;
}

Result<config::AppContext> build_app_context_shim(const config::AssetTable& assets) {
  return config::build_app_context(assets, identity_for_this_build());
}

// Copies what it needs and leaves the context whole, because the caller later moves that same
// context into the application's state.
platform::FrameworkConfig framework_config(const config::AppContext& context,
                                           std::shared_ptr<config::AssetServer> server) {
  platform::FrameworkConfig framework;
  framework.product_name = context.identity.product_name;
  framework.identifier = context.identity.identifier;
  framework.windows = context.windows;
  framework.plugin_config = context.plugins;
  framework.window_icon = {static_cast<int>(context.default_icon.width), static_cast<int>(context.default_icon.height),
                           context.default_icon.rgba};
  // The closure holds a share of the server, which therefore lives as long as the framework keeps
  // this handler.
  framework.answer_asset = [server](std::string_view path) {
    config::ServedAsset served = server->answer(path);
    return platform::AssetReply{served.found, std::move(served.mime), std::move(served.body),
                                std::move(served.message)};
  };
  return framework;
}

}  // namespace

void app_main(platform::Platform& platform, const config::AssetTable& assets) {
  platform::Process& process = platform.process;

  // The optional tells a thread that stored nothing from one that stored an error. The thread
  // writes here by reference, so the value may be read only after the join.
  std::optional<Result<config::AppContext>> built;
  auto thread = platform.threads.spawn_thread("quillo-config", kConfigStackBytes,
                                              [&built, &assets] { built.emplace(build_app_context_shim(assets)); });
  if (!thread) return fatal(process, "unable to create thread with 8MiB stack: " + thread.error());
  if (Result<void> joined = (*thread)->join(); !joined) return fatal(process, joined.error());
  // Both cases end with status 101, which sets a configuration failure apart from the status 1 of
  // `fatal`.
  if (!built || !built->ok()) {
    process.print_to_stderr("failed to create the generated configuration: " +
                            (built ? built->error() : std::string("no result")));
    return process.exit_process(kConfigFailedStatus);
  }
  // Moves the context out, so `built` must not be read after this.
  config::AppContext context = std::move(built->value());

  // Needs the identifier from the configuration, and comes before the builder so that a process
  // about to end has registered no plugins and built no application.
  if (updater::check_install_location(process, platform.bundles, context.identity.identifier) ==
      updater::InstallStep::EndProcess) {
    return;
  }

  // "alt+cmd+t" parses to the modifiers 4 | 8 = 12 and the key 'T'. The text is a constant, so an
  // error here means the constant itself was changed to something the parser does not accept.
  Result<platform::Shortcut> shortcut = platform::parse_shortcut(kReadShortcut);
  if (!shortcut) return fatal(process, "valid hotkey: " + shortcut.error());

  std::unique_ptr<platform::AppBuilder> builder = platform.desktop.create_builder();
  builder->add_plugin(platform::SingleInstancePlugin{on_second_instance});
  builder->add_plugin(platform::PanelPlugin{});
  builder->add_plugin(platform::DialogPlugin{});
  builder->add_plugin(updater::release_updater_plugin(context));
  // The framework's callback carries no platform, so the lambda adds it by reference; the platform
  // has to outlive the application.
  builder->add_plugin(platform::GlobalShortcutPlugin{
      {*shortcut}, [&platform](platform::AppHandle& app, const platform::Shortcut& pressed,
                               const platform::ShortcutEvent& event) { on_read_shortcut(platform, app, pressed, event); }});

  // Lives until the process ends: app_main does not return while the application runs.
  CommandSurface commands(platform);
  builder->set_command_handler(
      [&commands](platform::AppHandle& app, platform::Invocation call) { return commands.dispatch(app, std::move(call)); });
  builder->set_setup(app_setup);
  builder->set_window_event_handler(handle_window_event);
  builder->set_web_request_handlers({handle_navigation, place_download, report_download});

  // Shared between the framework's asset handler and the thread started after the first frame, so
  // whichever finishes last releases it.
  auto server = std::make_shared<config::AssetServer>(context.assets, context.content_security_policy);
  // Has to come before the context is moved into the application's state, since the settings are
  // copied from it here.
  Result<std::unique_ptr<platform::App>> app = builder->build(framework_config(context, server));
  if (!app) return fatal(process, "error while building Quillo: " + app.error());
  // The pill's speech worker asks for the runtime's WebAssembly soon after the pill's page loads,
  // which waits for the library window's first frame; decoding it from that frame on keeps its
  // 70 ms off that request, and off the cores the library window's start needs. Nothing waits
  // for this thread.
  (*app)->handle().after_first_frame([&platform, server] {
    (void)platform.threads.spawn_thread("quillo-assets", 0, [server] { server->answer(kRuntimeWasm); });
  });
  (*app)->handle().state().manage(std::make_shared<config::AppContext>(std::move(context)));
  (*app)->handle().state().manage(std::make_shared<PlatformAccess>(PlatformAccess{platform}));

  // `app_setup` runs inside this loop and ends the process when it finds no AppContext in the
  // state, so the state must be filled before this call.
  const int code = (*app)->run(on_run_event);
  process.exit_process(code);
}

}  // namespace quillo::shell
