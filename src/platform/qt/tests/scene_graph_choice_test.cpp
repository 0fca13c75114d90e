/*
 * Checks has_render_node against a temporary directory that stands in for the system's device
 * folder, filled with the names each test needs.
 */
#include "scene_graph_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace quillo::platform::qt {
namespace {

namespace fs = std::filesystem;

class DeviceDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so it needs a writable string, and `pattern` holds
    // the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "quillo-dri-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    devices_ = pattern;
  }
  void TearDown() override { fs::remove_all(devices_); }

  void add(const std::vector<std::string>& names) {
    // These are ordinary one-byte files, so the answer has to come from the names.
    for (const std::string& name : names) std::ofstream(devices_ / name).put('\0');
  }

  fs::path devices_;
};

TEST_F(DeviceDirectory, ARenderNodeAmongTheDevicesCounts) {
  add({"card0", "card1", "renderD128"});
  EXPECT_TRUE(has_render_node(devices_));
}

TEST_F(DeviceDirectory, DisplayOnlyDevicesOrNoneDoNotCount) {
  EXPECT_FALSE(has_render_node(devices_));
  add({"card0", "by-path"});
  EXPECT_FALSE(has_render_node(devices_));
  // A directory that does not exist counts as having no render node.
  EXPECT_FALSE(has_render_node(devices_ / "missing"));
}

}  // namespace
}  // namespace quillo::platform::qt
