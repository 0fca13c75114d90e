#include "app_main.h"

#include <cstdlib>
#include <optional>

#include "app_context.h"
#include "app_handlers.h"
#include "asset_response.h"
#include "install_location.h"
#ifdef QUILLO_TEST_HOOKS
#include "test_panel_commands.h"
#endif

namespace quillo::shell {
namespace {

constexpr std::size_t kConfigStackBytes = 8 * 1024 * 1024;
constexpr int kConfigFailedStatus = 101;
constexpr int kFatalStatus = 1;
constexpr char kReadShortcut[] = "alt+cmd+t";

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

platform::FrameworkConfig framework_config(const config::AppContext& context) {
  platform::FrameworkConfig framework;
  framework.product_name = context.identity.product_name;
  framework.identifier = context.identity.identifier;
  framework.windows = context.windows;
  framework.plugin_config = context.plugins;
  const config::AssetTable assets = context.assets;
  const std::string policy = context.content_security_policy;
  framework.answer_asset = [assets, policy](std::string_view path) {
    config::AssetResponse response = config::answer_request(assets, path, policy);
    return platform::AssetReply{response.found, std::move(response.mime), std::move(response.body),
                                std::move(response.message)};
  };
  return framework;
}

}  // namespace

void app_main(platform::Platform& platform, const config::AssetTable& assets) {
  platform::Process& process = platform.process;

  std::optional<Result<config::AppContext>> built;
  auto thread = platform.threads.spawn_thread("quillo-config", kConfigStackBytes,
                                              [&built, &assets] { built.emplace(build_app_context_shim(assets)); });
  if (!thread) return fatal(process, "unable to create thread with 8MiB stack: " + thread.error());
  if (Result<void> joined = (*thread)->join(); !joined) return fatal(process, joined.error());
  if (!built || !built->ok()) {
    process.print_to_stderr("failed to create the generated configuration: " +
                            (built ? built->error() : std::string("no result")));
    return process.exit_process(kConfigFailedStatus);
  }
  config::AppContext context = std::move(built->value());

  if (updater::check_install_location(process) == updater::InstallStep::EndProcess) return;

  Result<platform::Shortcut> shortcut = platform::parse_shortcut(kReadShortcut);
  if (!shortcut) return fatal(process, "valid hotkey: " + shortcut.error());

  std::unique_ptr<platform::AppBuilder> builder = platform.desktop.create_builder();
  builder->add_plugin(platform::SingleInstancePlugin{on_second_instance});
  builder->add_plugin(platform::PanelPlugin{});
  builder->add_plugin(platform::DialogPlugin{});
  builder->add_plugin(platform::UpdaterPlugin{});
  builder->add_plugin(platform::GlobalShortcutPlugin{{*shortcut}, on_read_shortcut});

#ifdef QUILLO_TEST_HOOKS
  builder->set_command_handler(dispatch_command_with_panel_commands);
#else
  builder->set_command_handler(dispatch_command);
#endif
  builder->set_setup(app_setup);
  builder->set_window_event_handler(handle_window_event);

  Result<std::unique_ptr<platform::App>> app = builder->build(framework_config(context));
  if (!app) return fatal(process, "error while building Quillo: " + app.error());
  (*app)->handle().state().manage(std::make_shared<config::AppContext>(std::move(context)));

  const int code = (*app)->run(on_run_event);
  process.exit_process(code);
}

}  // namespace quillo::shell
