/*
 * Sets up the fake application and scripts the facility that the update tests run against. Checks
 * run on task threads while the test thread steers them, so hold, release and wait_until_held
 * share two flags under one mutex and one condition variable. A test calls hold before the check
 * starts, waits until it is held, and then releases it.
 */
#include "updater_fixture.h"

#include <unistd.h>

namespace quillo::updater::testing {
namespace {

FakeApp& built_app(FakeDesktop& desktop) {
  platform::FrameworkConfig config;
  config.product_name = "Quillo";
  config.identifier = "com.quillo.mac";
  for (const char* label : {"pill", "zones", "main"}) config.windows.push_back(platform::WindowSpec{label});
  auto built = desktop.create_builder()->build(std::move(config));
  (*built)->run({});  // creates the windows; the fake loop ends at once
  return *desktop.last_app;
}

}  // namespace

// The check is counted on entry, so a held one already shows in `checks`.
Result<std::optional<AnnouncedUpdate>> FakeFacility::check() {
  ++checks;
  {
    std::unique_lock lock(mutex_);
    // Without a hold this stays false and the wait below passes at once; with one it tells
    // wait_until_held that the check has arrived.
    held_ = holding_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !holding_; });
    held_ = false;
  }
  // Sleeps after the lock is gone, so that hold and release do not block while fake time stands
  // still.
  if (check_duration.count() > 0) tasks->sleep_until(tasks->now() + check_duration);
  return announced;
}

Result<void> FakeFacility::download_and_install(const AnnouncedUpdate& update) {
  // Records the version only when the scripted result is a success.
  if (install_result) installed.push_back(update.version);
  return install_result;
}

void FakeFacility::hold() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void FakeFacility::release() {
  std::lock_guard lock(mutex_);
  holding_ = false;
  changed_.notify_all();
}

bool FakeFacility::wait_until_held() {
  std::unique_lock lock(mutex_);
  // Ten seconds of real time, not of the fake clock; false means that no check arrived.
  return changed_.wait_for(lock, 10s, [this] { return held_; });
}

AnnouncedUpdate update_to(const std::string& version) {
  return {version, "http://127.0.0.1:47813/Quillo-" + version + ".tar.gz", "signature"};
}

// Process id and test name keep the directories of parallel runs apart. GoogleTest knows a current
// test only while one runs, so the fixture has to be constructed inside a test.
UpdaterFixture::UpdaterFixture()
    : data_directory(std::filesystem::temp_directory_path() /
                     ("quillo-updater-" + std::to_string(getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name())),
      app(built_app(desktop)) {
  facility->tasks = &desktop.tasks;
  app.fakes.data_directory.path = (data_directory / "com.quillo.mac").string();
  item->set_text("Check for Updates…");
  // Drops the change made by the initial text, so that tests see just what the checks do.
  item->changes.clear();
  app.state().manage(std::make_shared<UpdateItem>(UpdateItem{item}));
}

UpdaterFixture::~UpdaterFixture() {
  // With an error code the removal reports failure without throwing from the destructor; a
  // directory that was never created is no error.
  std::error_code ignored;
  std::filesystem::remove_all(data_directory, ignored);
}

std::vector<platform::fake::EmittedEvent> UpdaterFixture::events_named(const std::string& name) const {
  std::vector<platform::fake::EmittedEvent> out;
  for (const auto& event : app.events) {
    if (event.event == name) out.push_back(event);
  }
  return out;
}

}  // namespace quillo::updater::testing
