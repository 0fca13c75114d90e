#include "fake_hooks.h"

#include "capture_hooks.h"
#include "fake_platform.h"
#include "update_hooks.h"

namespace quillo::shell::testing {

void FakeHooks::reset() {
  relaunch_marker.reset();
  ready_version.reset();
  trusted = true;
  manual_checks = 0;
  manual_flag_seen = false;
  updater::manual_update_check = false;
}

FakeHooks& fake_hooks() {
  static FakeHooks hooks;
  return hooks;
}

namespace {

void record(platform::AppHandle& app, const std::string& call) {
  if (auto* fake = dynamic_cast<platform::fake::FakeApp*>(&app)) fake->fakes.calls.push_back(call);
}

}  // namespace
}  // namespace quillo::shell::testing

namespace quillo::updater {

using shell::testing::fake_hooks;

std::atomic<bool> manual_update_check{false};

std::optional<bool> read_relaunch_marker(platform::AppHandle& app) {
  shell::testing::record(app, "read relaunch marker");
  return fake_hooks().relaunch_marker;
}

void start_updater(platform::AppHandle& app) { shell::testing::record(app, "start updater"); }

std::optional<std::string> ready_update_version() { return fake_hooks().ready_version; }

void run_manual_update_check(platform::AppHandle&) {
  fake_hooks().manual_flag_seen = manual_update_check.load();
  ++fake_hooks().manual_checks;
}

}  // namespace quillo::updater

namespace quillo::capture {

void read_selection(platform::AppHandle& app) { shell::testing::record(app, "read selection"); }

bool accessibility_trusted(platform::AppHandle& app) {
  shell::testing::record(app, "accessibility trusted");
  return shell::testing::fake_hooks().trusted;
}

}  // namespace quillo::capture
