/*
 * Exercises placing a download and reporting its outcome against a fake download folder. Placing
 * picks a free name and claims it at once, so the name is taken before any data arrives. Reporting
 * then either announces the saved path or, after a failure, releases the claim. The tests observe
 * this through the fake's maps of files and folders and the lines written to standard error.
 */
#include "downloads.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake_platform.h"

namespace quillo::shell {
namespace {

using platform::DownloadOutcome;
using platform::DownloadRequest;

constexpr char kFolder[] = "/home/reader/Downloads";

struct DownloadFixture {
  // The order of the members matters: the application is built on the desktop, and the two
  // references below bind to parts of the application.
  platform::fake::FakeDesktop desktop;
  platform::fake::FakeApp app{desktop, {}, {}, nullptr, nullptr, nullptr};
  platform::fake::FakeDownloadFolder& folder = app.fakes.downloads;
  std::vector<std::string>& stderr_lines = app.process.stderr_lines;

  // Folds success and refusal into one string, so a test can compare either with a single
  // expectation.
  std::string place(const std::string& suggested) {
    Result<std::string> path = place_download(app, DownloadRequest{suggested});
    return path ? *path : "refused: " + path.error();
  }
};

TEST(PlaceDownload, SavesUnderTheSuggestedNameInTheFolderWhichItCreates) {
  DownloadFixture f;
  EXPECT_EQ(f.place("notes.txt"), "/home/reader/Downloads/notes.txt");
  EXPECT_TRUE(f.folder.folders.count(kFolder));
  EXPECT_TRUE(f.folder.files.count("/home/reader/Downloads/notes.txt"));
  EXPECT_TRUE(f.stderr_lines.empty());

  // Placing alone prints nothing on success; the line appears only when the outcome is reported.
  report_download(f.app, DownloadOutcome{"/home/reader/Downloads/notes.txt", true, ""});
  EXPECT_EQ(f.stderr_lines, (std::vector<std::string>{"Saved the download to /home/reader/Downloads/notes.txt"}));
}

TEST(PlaceDownload, NumbersTheNameWhileItIsTakenEvenByDownloadsStillUnderWay) {
  DownloadFixture f;
  f.folder.files["/home/reader/Downloads/notes.txt"] = "an older file";
  // A folder takes a name just as a file does. With "notes.txt" and "notes (2).txt" occupied, the
  // first call gets number 1, and the second skips 1 and 2 and gets 3.
  f.folder.folders.insert("/home/reader/Downloads/notes (2).txt");
  EXPECT_EQ(f.place("notes.txt"), "/home/reader/Downloads/notes (1).txt");
  // Nothing of the first download is written yet; its claim alone keeps the name.
  EXPECT_EQ(f.place("notes.txt"), "/home/reader/Downloads/notes (3).txt");
  EXPECT_EQ(f.folder.files["/home/reader/Downloads/notes.txt"], "an older file");
}

TEST(PlaceDownload, AnUnsafeSuggestedNameStaysAFileOfTheFolder) {
  DownloadFixture f;
  EXPECT_EQ(f.place("../../.config/autostart/x.desktop"), "/home/reader/Downloads/_.._.config_autostart_x.desktop");
  EXPECT_EQ(f.place(".."), "/home/reader/Downloads/download");
}

TEST(PlaceDownload, RefusesAndSaysWhyWhenTheFolderIsUnknownCannotBeMadeOrTheFileCannotBeClaimed) {
  using Folder = platform::fake::FakeDownloadFolder;
  // Each entry breaks a different step: finding the folder, creating it, or claiming the file.
  const std::pair<std::function<void(Folder&)>, std::string> cases[] = {
      {[](Folder& folder) { folder.folder.reset(); }, "HOME is not set"},
      {[](Folder& folder) { folder.refuse_create = "Permission denied"; }, "Permission denied"},
      {[](Folder& folder) { folder.refuse_claim = "No space left on device"; }, "No space left on device"},
  };
  for (const auto& [break_folder, why] : cases) {
    DownloadFixture f;
    break_folder(f.folder);
    EXPECT_EQ(f.place("notes.txt"), "refused: " + why);
    // A refusal must leave no claimed file behind.
    EXPECT_TRUE(f.folder.files.empty());
    EXPECT_EQ(f.stderr_lines, (std::vector<std::string>{"Could not save the download notes.txt: " + why}));
  }
}

TEST(ReportDownload, AFailedDownloadGivesUpItsNameAndSaysWhy) {
  DownloadFixture f;
  const std::string path = f.place("notes.txt");
  report_download(f.app, DownloadOutcome{path, false, "Network error"});
  EXPECT_FALSE(f.folder.files.count(path));
  EXPECT_EQ(f.stderr_lines,
            (std::vector<std::string>{"The download to /home/reader/Downloads/notes.txt failed: Network error"}));
  // The same path comes back, not "notes (1).txt", which shows that the failed download's claim is
  // gone.
  EXPECT_EQ(f.place("notes.txt"), path);
}

}  // namespace
}  // namespace quillo::shell
