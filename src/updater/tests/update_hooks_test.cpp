#include "update_hooks.h"

#include <gtest/gtest.h>

#include "deployment.h"
#include "release_updater.h"
#include "updater_fixture.h"

namespace quillo::updater::testing {
namespace {

// An application built as start-up builds it, with the updater facility of the configuration.
FakeApp& app_with_configured_updater(FakeDesktop& desktop, const std::shared_ptr<FakeMenuItem>& item) {
  Result<config::AppContext> context = config::build_app_context({});
  auto builder = desktop.create_builder();
  builder->add_plugin(release_updater_plugin(*context));
  platform::FrameworkConfig config;
  config.windows = context->windows;
  auto built = builder->build(std::move(config));
  (*built)->run({});
  register_update_item(*desktop.last_app, item);
  return *desktop.last_app;
}

// The hooks share the process's update state, so one test walks them in order: nothing ready,
// a first check once the windows have shown their first frame, a menu check that finds nothing
// newer, then an install and the restart into it.
TEST(UpdateHooks, DriveTheProcessWideUpdateState) {
  auto item = std::make_shared<FakeMenuItem>();
  FakeDesktop desktop;
  FakeApp& app = app_with_configured_updater(desktop, item);
  desktop.http.responses[deployment::kUpdateEndpoint] = {200, R"({"version":"0.1.15","url":"http://a/b","signature":""})"};

  EXPECT_EQ(ready_update_version(), std::nullopt);
  EXPECT_FALSE(restart_to_update(app));
  EXPECT_EQ(app.restarts, 0);

  // The first check waits for the windows' first frame.
  app.hold_after_first_frame = true;
  start_updater(app);
  ASSERT_TRUE(desktop.tasks.settle());
  EXPECT_TRUE(desktop.http.requested.empty());
  app.show_first_frame();
  ASSERT_TRUE(desktop.tasks.settle());
  EXPECT_EQ(desktop.http.requested, std::vector<std::string>{deployment::kUpdateEndpoint});
  EXPECT_EQ(item->text(), "Check for Updates…");
  EXPECT_TRUE(desktop.dialogs.presented.empty());

  run_manual_update_check(app);
  ASSERT_TRUE(desktop.tasks.settle());
  ASSERT_EQ(desktop.dialogs.presented.size(), 1u);
  EXPECT_EQ(desktop.dialogs.presented[0].message, "Quillo 0.1.15 is the newest version.");
  EXPECT_TRUE(app.process.stderr_lines.empty());

  // An application whose facility installs 0.2.0.
  UpdaterFixture f;
  f.facility->announced = std::optional{update_to("0.2.0")};
  f.app.state().manage<UpdateFacility>(f.facility);
  start_updater(f.app);
  ASSERT_TRUE(f.tasks().settle());
  EXPECT_EQ(ready_update_version(), "0.2.0");
  EXPECT_EQ(f.item->text(), "Restart to Update to 0.2.0");
  EXPECT_TRUE(restart_to_update(f.app));
  EXPECT_EQ(f.app.restarts, 1);
}

TEST(UpdateHooks, WithoutAnUpdaterFacilityNothingStarts) {
  UpdaterFixture f;  // its application has no updater facility
  start_updater(f.app);
  run_manual_update_check(f.app);
  ASSERT_TRUE(f.tasks().settle());
  EXPECT_EQ(f.app.process.stderr_lines, std::vector<std::string>(2, "update failed: the updater facility is not registered"));
  EXPECT_TRUE(f.tasks().deadlines().empty());
}

}  // namespace
}  // namespace quillo::updater::testing
