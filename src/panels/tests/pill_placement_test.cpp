/*
 * Checks where the pill ends up by running placement, resizing and saving against a fake desktop
 * and reading the frame of a fake panel. A test sets up screens and perhaps a position file,
 * creates the pill panel, then makes the calls. That order matters, because the file is consulted
 * once per fixture and later writes to it go unnoticed. Expected frames have y pointing upwards
 * and follow from visible areas of 1440x875 on kPrimary and 1280x775 on kSecond.
 */
#include "pill_placement.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "odd_files.h"
#include "panel_fixture.h"

namespace quillo::panels {
namespace {

using platform::Rect;
using testing::kPrimary;
using testing::kSecond;
using testing::FakePanel;
using testing::PanelFixture;


TEST(PlacePill, WithoutAFileCentresThePillTwelvePointsAboveTheMainScreensVisibleBottom) {
  PanelFixture f;
  // The main screen is listed second, so the expected x of (1440 - 64) / 2 = 688 proves that
  // main_index decides and not the list order; kSecond would give 2048.
  f.app->fakes.screens.list = {kSecond, kPrimary};
  f.app->fakes.screens.main_index = 1;
  FakePanel& pill = f.convert("pill", PanelKind::Pill);
  place_pill(*f.app, std::nullopt, false);
  EXPECT_EQ(pill.frame(), (Rect{688, 12, 64, 32}));
  EXPECT_FALSE(pill.last_frame_animated);
  EXPECT_FALSE(pill.visible);
  EXPECT_FALSE(std::filesystem::exists(f.position_file()));
}

TEST(PlacePill, ReadsTheFileOncePerProcessEvenWhenItWasMissing) {
  {
    PanelFixture f;
    f.app->fakes.screens.list = {kPrimary, kSecond};
    f.write_position_file(R"({"zone":"right","screen":[2080,200]})");
    FakePanel& pill = f.convert("pill", PanelKind::Pill);
    place_pill(*f.app, std::nullopt, false);
    EXPECT_EQ(pill.frame(), (Rect{2644, 171.5, 64, 32}));
    // Reading this new file would move the pill to x 12 on the first screen, so the unchanged
    // frame shows that it was ignored.
    f.write_position_file(R"({"zone":"left","screen":[720,450]})");
    place_pill(*f.app, std::nullopt, false);
    EXPECT_EQ(pill.frame(), (Rect{2644, 171.5, 64, 32}));
  }
  {
    PanelFixture f;
    FakePanel& pill = f.convert("pill", PanelKind::Pill);
    place_pill(*f.app, std::nullopt, false);
    // The failed first read already settled on the default, so a valid file that appears now
    // changes nothing.
    f.write_position_file(R"({"zone":"left","screen":[720,450]})");
    place_pill(*f.app, std::nullopt, false);
    EXPECT_EQ(pill.frame(), (Rect{688, 12, 64, 32}));
  }
}

TEST(PlacePill, PicksTheScreenOfTheSavedCentre) {
  struct Case {
    const char* file;
    Rect expected;
  } cases[] = {
      // On the shared edge of both screens: the first in the system's order.
      {R"({"zone":"left","screen":[1440,300]})", {12, 421.5, 64, 32}},
      {R"({"zone":"left","screen":[1440.5,300]})", {1452, 171.5, 64, 32}},
      // A display that was removed: the zone on the main screen.
      {R"({"zone":"right","screen":[-3000,5000]})", {1364, 421.5, 64, 32}},
      {R"(["bottom",[2080,200]])", {2048, -188, 64, 32}},
      // Malformed: the default.
      {R"({"zone":"right","screen":[2080,200]}})", {688, 12, 64, 32}},
  };
  for (const Case& c : cases) {
    // Each case needs its own fixture, since a placement once loaded stays in memory. On the
    // second screen, left gives x = 1440 + 12 = 1452 and y = -200 + (775 - 32) / 2 = 171.5.
    PanelFixture f;
    f.app->fakes.screens.list = {kPrimary, kSecond};
    f.write_position_file(c.file);
    FakePanel& pill = f.convert("pill", PanelKind::Pill);
    place_pill(*f.app, std::nullopt, false);
    EXPECT_EQ(pill.frame(), c.expected) << c.file;
  }
}

TEST(ResizePill, KeepsThePillAnchoredAtItsZoneWithoutAnimation) {
  PanelFixture f;
  f.write_position_file(R"({"zone":"right","screen":[720,450]})");
  FakePanel& pill = f.convert("pill", PanelKind::Pill);
  place_pill(*f.app, std::nullopt, false);
  EXPECT_EQ(pill.frame(), (Rect{1364, 421.5, 64, 32}));
  // The right edge stays at 1440 - 12 = 1428, so the pill widens to the left: 1428 - 320 = 1108.
  resize_pill_on_main(*f.app, 320, 32);
  EXPECT_EQ(pill.frame(), (Rect{1108, 421.5, 320, 32}));
  EXPECT_FALSE(pill.last_frame_animated);
  // The vertical centre stays at 437.5, so a height of 36 gives y = 437.5 - 18 = 419.5.
  resize_pill_on_main(*f.app, 292, 36);
  EXPECT_EQ(pill.frame(), (Rect{1136, 419.5, 292, 36}));
  // Without a given size, placing keeps the last one, 292x36, and does not return to 64x32.
  place_pill(*f.app, std::nullopt, true);
  EXPECT_TRUE(pill.last_frame_animated);
  EXPECT_EQ(pill.frame(), (Rect{1136, 419.5, 292, 36}));
}

TEST(ResizePill, NeverGrowsBeyondTheVisibleFrameLessItsMargins) {
  struct Case {
    const char* file;
    double width;
    double height;
    Rect expected;
  } cases[] = {
      {R"({"zone":"bottom","screen":[720,450]})", 1e9, 1e9, {12, 12, 1416, 851}},
      {R"({"zone":"right","screen":[720,450]})", 20000, 20000, {12, 12, 1416, 851}},
      {R"({"zone":"left","screen":[2080,200]})", 1e308, 36, {1452, 169.5, 1256, 36}},
      {R"({"zone":"left","screen":[2080,200]})", 292, 1e308, {1452, -188, 292, 751}},
      {R"({"zone":"bottom","screen":[720,450]})", 1416, 851, {12, 12, 1416, 851}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PanelFixture f;
    f.app->fakes.screens.list = {kPrimary, kSecond};
    f.write_position_file(c.file);
    FakePanel& pill = f.convert("pill", PanelKind::Pill);
    // No placement runs first, so the resize has to load the saved zone and screen itself. Width
    // and height are capped separately, each at the visible size less 24: 1416 by 851 on the first
    // screen, 1256 by 751 on the second.
    resize_pill_on_main(*f.app, c.width, c.height);
    EXPECT_EQ(pill.frame(), c.expected);
  }
}

TEST(PlacePill, DoesNothingWithoutAPillPanelOffTheMainThreadOrWithoutAnyScreen) {
  PanelFixture f;
  place_pill(*f.app, std::nullopt, false);
  EXPECT_TRUE(f.app->fakes.calls.empty());

  f.convert("pill", PanelKind::Pill);
  // Taken after the conversion, so that calls logged while creating the panel do not count against
  // the placements below.
  const std::size_t calls = f.app->fakes.calls.size();
  std::thread([&] { place_pill(*f.app, platform::Size{320, 32}, false); }).join();
  EXPECT_EQ(f.app->fakes.calls.size(), calls);

  f.app->fakes.screens.list.clear();
  f.app->fakes.screens.main_index.reset();
  place_pill(*f.app, std::nullopt, false);
  EXPECT_EQ(f.app->fakes.calls.size(), calls);
}

TEST(SavePlacement, KeepsThePlacementAndWritesTheCompactFile) {
  PanelFixture f;
  f.app->fakes.screens.list = {kPrimary, kSecond};
  FakePanel& pill = f.convert("pill", PanelKind::Pill);
  place_pill(*f.app, std::nullopt, false);
  // The default is already loaded at this point, so the save must replace the placement in memory
  // as well as write the file.
  save_placement(*f.app, Zone::Left, {2080, 200});
  EXPECT_EQ(f.read_position_file(), R"({"zone":"left","screen":[2080,200]})");
  place_pill(*f.app, std::nullopt, false);
  EXPECT_EQ(pill.frame(), (Rect{1452, 171.5, 64, 32}));
  EXPECT_EQ(load_placement(*f.app), (Placement{Zone::Left, {2080, 200}}));
}

TEST(SavePlacement, AFileThatCannotBeWrittenLeavesThePlacementInMemory) {
  PanelFixture f;
  // The data directory's place is taken by a file: neither directory nor file can be made.
  std::ofstream(f.data_dir) << "not a directory";
  FakePanel& pill = f.convert("pill", PanelKind::Pill);
  // Saving comes before any placement, so the first place_pill must not overwrite the saved value
  // with the default.
  save_placement(*f.app, Zone::Right, {720, 450});
  place_pill(*f.app, std::nullopt, false);
  EXPECT_EQ(pill.frame(), (Rect{1364, 421.5, 64, 32}));
}

TEST(SavePlacement, WithoutAUsableFileTheDefaultHoldsUntilADropWhichStaysInMemory) {
  using platform::fake::OddFile;
  std::vector<std::pair<std::string, std::function<void(PanelFixture&)>>> setups = {
      {"an unknown home", [](PanelFixture& f) {
         f.app->fakes.data_directory.path.reset();
         EXPECT_FALSE(pill_position_path(*f.app));
       }}};
  // Never waited on: a pipe nobody writes or reads would block the open for ever.
  for (const OddFile kind : platform::fake::kOddFiles) {
    // The kind is captured by value because the setup runs only after this loop has ended.
    setups.emplace_back(platform::fake::odd_file_name(kind),
                        [kind](PanelFixture& f) { platform::fake::place_odd_file(f.position_file(), kind); });
  }
  for (const auto& [name, setup] : setups) {
    SCOPED_TRACE(name);
    PanelFixture f;
    // Must come before the first placement, the only one that looks at the file.
    setup(f);
    FakePanel& pill = f.convert("pill", PanelKind::Pill);
    place_pill(*f.app, std::nullopt, false);
    EXPECT_EQ(pill.frame(), (Rect{688, 12, 64, 32}));
    save_placement(*f.app, Zone::Left, {720, 450});
    place_pill(*f.app, std::nullopt, false);
    EXPECT_EQ(pill.frame(), (Rect{12, 421.5, 64, 32}));
  }
}

}  // namespace
}  // namespace quillo::panels
