/*
 * Checks the small JSON file that tells the next start whether the library window was open before
 * a restart. The text is tested first as pure writing and parsing, then through the file, where
 * reading also deletes it, so a marker counts for one start. Whatever is unreadable, malformed or
 * of another file kind gives the same empty result as no marker.
 */
#include "relaunch_marker.h"

#include <gtest/gtest.h>

#include <fstream>

#include "odd_files.h"
#include "update_hooks.h"
#include "updater_fixture.h"

namespace quillo::updater::testing {
namespace {

TEST(RelaunchMarker, IsWrittenWithoutSpacesOrLineEnd) {
  EXPECT_EQ(relaunch_marker_text(true), R"({"main":true})");
  EXPECT_EQ(relaunch_marker_text(false), R"({"main":false})");
}

TEST(RelaunchMarker, ReadsOnlyAnObjectWithOneBooleanMain) {
  // Unknown members are skipped, and a nested "main" does not count. A repeated "main" is refused
  // rather than settled by the first or last value, as is anything but white space after the
  // object.
  const std::pair<const char*, std::optional<bool>> cases[] = {
      {R"({"main":true})", true},
      {R"({"main":false})", false},
      {" \n\t{ \"main\" : true }\n ", true},
      {R"({"other":1,"main":false,"more":{"main":"nested"}})", false},
      {R"({"main":"true"})", std::nullopt},
      {R"({"main":1})", std::nullopt},
      {R"({"main":null})", std::nullopt},
      {R"({"Main":true})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"main":true,"main":false})", std::nullopt},
      {R"({"main":true} x)", std::nullopt},
      {R"({"main":true}{"main":true})", std::nullopt},
      {R"([{"main":true}])", std::nullopt},
      {R"(true)", std::nullopt},
      {R"({"main":tru)", std::nullopt},
      {"", std::nullopt},
      {"\xff\xfe{", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_relaunch_marker(text), expected);
  }
}

TEST(RelaunchMarker, IsDeletedByTheStartThatReadsItWhateverItHolds) {
  UpdaterFixture f;
  // The fixture names a data directory without creating it, so the first read also shows that
  // looking for a marker makes no folder.
  const auto path = std::filesystem::path(*f.app.fakes.data_directory.path) / "relaunch.json";
  EXPECT_EQ(read_relaunch_marker(f.app), std::nullopt);  // no marker: nothing is created
  EXPECT_FALSE(std::filesystem::exists(path.parent_path()));

  write_relaunch_marker(path, false);  // creates the missing directories
  EXPECT_EQ(read_relaunch_marker(f.app), false);
  EXPECT_FALSE(std::filesystem::exists(path));
  // The read before this one consumed the marker, so a second start finds none.
  EXPECT_EQ(read_relaunch_marker(f.app), std::nullopt);

  // This relies on the directory made by write_relaunch_marker above. The temporary stream closes
  // at the end of the statement, so the content is on disk before the read.
  std::ofstream(path) << R"({"main":"yes"})";
  EXPECT_EQ(read_relaunch_marker(f.app), std::nullopt);
  // A marker with a wrong value is deleted too; otherwise it would be met again at each start.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(RelaunchMarker, AMarkerOfAnotherKindIsNoMarkerAndNeverWaitedOn) {
  // A fresh fixture for each kind keeps one odd file from affecting the next. A read that waited
  // on such a file would hang the test here rather than fail it.
  for (const platform::fake::OddFile kind : platform::fake::kOddFiles) {
    SCOPED_TRACE(platform::fake::odd_file_name(kind));
    UpdaterFixture f;
    const auto path = std::filesystem::path(*f.app.fakes.data_directory.path) / "relaunch.json";
    platform::fake::place_odd_file(path, kind);
    EXPECT_EQ(read_relaunch_marker(f.app), std::nullopt);
    // Writing over the odd file must not make a readable marker out of it, so the second read is
    // empty as well.
    write_relaunch_marker(path, true);
    EXPECT_EQ(read_relaunch_marker(f.app), std::nullopt);
  }
}

TEST(RelaunchMarker, WithoutADataDirectoryThereIsNone) {
  UpdaterFixture f;
  // Without a directory there is no path to build, and reading has to cope with that instead of
  // dereferencing it.
  f.app.fakes.data_directory.path.reset();
  EXPECT_EQ(relaunch_path(f.app), std::nullopt);
  EXPECT_EQ(read_relaunch_marker(f.app), std::nullopt);
}

}  // namespace
}  // namespace quillo::updater::testing
