/*
 * Tests XdgDownloadFolder on real files below a temporary root: first where it finds the download
 * folder, then how it creates folders and how it claims and releases file names. The fixture
 * points HOME into that root and restores the environment at the end, so the user's own
 * configuration and downloads stay out of it.
 */
#include "xdg_download_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace quillo::platform::qt {
namespace {

namespace fs = std::filesystem;

// A home and a configuration folder of the test's own, with the environment put back afterwards.
class XdgDownloadFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quillo-downloads-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "home");
    // Both values are saved before setenv below; the other way round, TearDown would restore the
    // test's home.
    keep("HOME");
    keep("XDG_CONFIG_HOME");
    setenv("HOME", home().c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      // A variable that was unset is removed again, which is not the same as setting it to an
      // empty string.
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    fs::remove_all(root_);
  }
  std::string home() const { return (root_ / "home").string(); }
  fs::path root() const { return root_; }
  static void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

 private:
  void keep(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // Copied into a string because a later setenv may invalidate the pointer from getenv.
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  fs::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(XdgDownloadFolderTest, FollowsTheUserDirsConfigurationElseTakesDownloadsInTheHomeFolder) {
  struct Case {
    std::optional<std::string> line;  // of user-dirs.dirs; none: no such file
    std::string folder;               // "~" stands for the home folder
  };
  const Case cases[] = {
      {std::nullopt, "~/Downloads"},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"", "~/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/Saved files\"", "~/Saved files"},
      {"XDG_DOWNLOAD_DIR=\"/srv/incoming\"", "/srv/incoming"},
      // Neither absolute nor under $HOME: not a valid entry.
      {"XDG_DOWNLOAD_DIR=\"incoming\"", "~/Downloads"},
  };
  const fs::path config = root() / "config";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  for (const Case& c : cases) {
    // Removes the previous case's file, so a case without a line really finds none.
    fs::remove_all(config);
    // The leading comment line checks that the parser gets past it to the entry.
    if (c.line) write(config / "user-dirs.dirs", "# written by xdg-user-dirs-update\n" + *c.line + "\n");
    // "~/Saved files" becomes home() + "/Saved files"; a path such as "/srv/incoming" is taken as
    // it stands.
    const std::string expected = c.folder[0] == '~' ? home() + c.folder.substr(1) : c.folder;
    Result<std::string> folder = XdgDownloadFolder().path();
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(*folder, expected) << c.line.value_or("no configuration");
  }

  // Without XDG_CONFIG_HOME the configuration lies in ~/.config.
  unsetenv("XDG_CONFIG_HOME");
  // HOME still points to the test's home, so this writes nothing into the user's real
  // configuration.
  write(fs::path(home()) / ".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/From dot config\"\n");
  EXPECT_EQ(XdgDownloadFolder().path().value(), home() + "/From dot config");
}

TEST_F(XdgDownloadFolderTest, ClaimsANameOnlyWhileNothingIsThereAndReleasesItOnlyWhileEmpty) {
  XdgDownloadFolder downloads;
  const fs::path folder = root() / "not yet/made";
  // Neither "not yet" nor "made" exists, so create has to make the parents too.
  ASSERT_TRUE(downloads.create(folder.string()));
  ASSERT_TRUE(downloads.create(folder.string()));  // there already: fine
  EXPECT_TRUE(fs::is_directory(folder));

  const std::string file = (folder / "notes.txt").string();
  // Claiming leaves an empty file behind, and that file is what makes the second claim come back
  // as Taken.
  EXPECT_EQ(downloads.claim_file(file).value(), FileClaim::Claimed);
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_EQ(downloads.claim_file(file).value(), FileClaim::Taken);
  fs::create_directory(folder / "a folder");
  EXPECT_EQ(downloads.claim_file((folder / "a folder").string()).value(), FileClaim::Taken);
  // A missing parent folder is an error and not Taken: another name in the same folder would not
  // help.
  Result<FileClaim> nowhere = downloads.claim_file((root() / "missing/notes.txt").string());
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error(), "No such file or directory");

  downloads.release_empty_file(file);
  EXPECT_FALSE(fs::exists(file));
  // With ten bytes in it the file is no longer an empty placeholder, so the release must leave it
  // alone.
  write(file, "saved text");
  downloads.release_empty_file(file);
  // The last check needs this file too: create accepts an existing folder but must fail where a
  // plain file has the name.
  EXPECT_TRUE(fs::exists(file));

  // A file where the folder should be.
  EXPECT_FALSE(downloads.create(file));
}

}  // namespace
}  // namespace quillo::platform::qt
