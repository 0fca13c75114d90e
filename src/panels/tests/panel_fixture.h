#pragma once
// A fake application with the three configured windows, a temporary data directory and,
// unless asked otherwise, the panel plugin.
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "fake_platform.h"
#include "panel_manager.h"

namespace quillo::panels::testing {

using platform::fake::FakeApp;
using platform::fake::FakeDesktop;
using platform::fake::FakePanel;

// The primary screen and, to its right and 200 points lower, a second one with a bar at its top.
inline const platform::ScreenInfo kPrimary{{0, 0, 1440, 900}, {0, 0, 1440, 875}};
inline const platform::ScreenInfo kSecond{{1440, -200, 1280, 800}, {1440, -200, 1280, 775}};

inline platform::WindowSpec window_spec(const char* label, double width, double height) {
  platform::WindowSpec spec;
  spec.label = label;
  spec.size = {width, height};
  return spec;
}

class PanelFixture {
 public:
  explicit PanelFixture(bool panel_plugin = true) {
    platform::FrameworkConfig config;
    config.windows = {window_spec("pill", 64, 32), window_spec("zones", 400, 300), window_spec("main", 980, 820)};
    std::vector<platform::Plugin> plugins;
    if (panel_plugin) plugins.emplace_back(platform::PanelPlugin{});
    app = std::make_unique<FakeApp>(desktop, config, std::move(plugins), nullptr, nullptr, nullptr);
    // Drags post from their own thread; the tests run those steps one by one.
    app->hold_posted_tasks = true;
    app->create_windows();
    std::random_device random;
    data_dir = std::filesystem::temp_directory_path() / ("quillo-panels-" + std::to_string(random()));
    app->fakes.data_directory.path = data_dir.string();
  }
  ~PanelFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(data_dir, ignored);
  }

  FakePanel& convert(const char* label, PanelKind kind) {
    auto panel = convert_to_panel(*app, *app->window(label), kind);
    EXPECT_TRUE(panel) << panel.error();
    return *app->fakes.panels.panel(label);
  }
  FakePanel& pill() { return *app->fakes.panels.panel("pill"); }
  FakePanel& overlay() { return *app->fakes.panels.panel("zones"); }

  std::filesystem::path position_file() const { return data_dir / "pill-position.json"; }
  void write_position_file(const std::string& text) {
    std::filesystem::create_directories(data_dir);
    std::ofstream(position_file(), std::ios::binary | std::ios::trunc) << text;
  }
  std::string read_position_file() const {
    std::ifstream file(position_file(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

  FakeDesktop desktop;
  std::unique_ptr<FakeApp> app;
  std::filesystem::path data_dir;
};

}  // namespace quillo::panels::testing
