#pragma once
// A fake application built from the real configuration and handlers, for setup and events.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app_context.h"
#include "app_handlers.h"
#include "fake_hooks.h"
#include "fake_platform.h"

namespace quillo::shell::testing {

using platform::fake::FakeApp;

class ShellFixture {
 public:
  explicit ShellFixture(std::vector<std::string> labels = {"pill", "zones", "main"}, bool panel_plugin = true) {
    fake_hooks().reset();
    context = config::build_app_context({}).value();
    platform::FrameworkConfig framework;
    framework.product_name = context.identity.product_name;
    for (const std::string& label : labels) framework.windows.push_back(*context.window(label));
    std::vector<platform::Plugin> plugins;
    if (panel_plugin) plugins.emplace_back(platform::PanelPlugin{});
    app = std::make_unique<FakeApp>(desktop, framework, std::move(plugins), nullptr, app_setup, handle_window_event);
    app->state().manage(std::make_shared<config::AppContext>(context));
  }
  // Runs the fake loop: windows, setup, then the end of the loop.
  Result<void> run_setup() {
    app->run(on_run_event);
    return app->setup_result;
  }
  std::vector<std::string>& calls() { return app->fakes.calls; }
  // A fresh application data directory, removed with the fixture.
  std::filesystem::path data_directory() {
    if (!data_) {
      data_ = std::filesystem::temp_directory_path() /
              ("quillo-shell-" + std::to_string(::getpid()) + "-" + std::to_string(++made_));
      std::filesystem::create_directories(*data_);
      app->fakes.data_directory.path = data_->string();
    }
    return *data_;
  }
  ~ShellFixture() {
    if (data_) std::filesystem::remove_all(*data_);
  }

  config::AppContext context;
  platform::fake::FakeDesktop desktop;
  std::unique_ptr<FakeApp> app;

 private:
  std::optional<std::filesystem::path> data_;
  static inline int made_ = 0;
};

}  // namespace quillo::shell::testing
