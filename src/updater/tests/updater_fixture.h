#pragma once
// A fake application with the three configured windows, a fake updater facility and an update
// state of the test's own, for driving the update tasks on the fake clock.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "fake_platform.h"
#include "update_check.h"
#include "update_item.h"

namespace quillo::updater::testing {

using platform::fake::FakeApp;
using platform::fake::FakeDesktop;
using platform::fake::FakeMenuItem;
using namespace std::chrono_literals;

class FakeFacility : public UpdateFacility {
 public:
  std::string running_version() const override { return "0.1.15"; }
  Result<std::optional<AnnouncedUpdate>> check() override;
  Result<void> download_and_install(const AnnouncedUpdate& update) override;

  // Makes the next checks wait inside the facility until `release`.
  void hold();
  void release();
  // Waits until a held check has reached the facility.
  bool wait_until_held();

  Result<std::optional<AnnouncedUpdate>> announced = std::optional<AnnouncedUpdate>{};
  Result<void> install_result;
  std::atomic<int> checks = 0;
  std::vector<std::string> installed;  // versions
  platform::TaskRuntime* tasks = nullptr;
  std::chrono::seconds check_duration{0};  // fake time each check takes

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool held_ = false;
};

AnnouncedUpdate update_to(const std::string& version);

struct UpdaterFixture {
  UpdaterFixture();
  ~UpdaterFixture();
  UpdateContext context() { return {app, facility, state, busy}; }
  platform::fake::FakeTaskRuntime& tasks() { return desktop.tasks; }
  std::chrono::nanoseconds elapsed() { return tasks().now() - tasks().epoch(); }
  std::vector<platform::MessageDialog>& dialogs() { return desktop.dialogs.presented; }
  std::vector<platform::fake::EmittedEvent> events_named(const std::string& name) const;

  // Everything the tasks touch is declared before the desktop, whose runtime joins them first.
  std::filesystem::path data_directory;
  UpdateState state;
  BusyWindows busy;
  std::shared_ptr<FakeFacility> facility = std::make_shared<FakeFacility>();
  std::shared_ptr<FakeMenuItem> item = std::make_shared<FakeMenuItem>();
  FakeDesktop desktop;
  FakeApp& app;
};

}  // namespace quillo::updater::testing
