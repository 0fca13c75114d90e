/*
 * Checks reading and writing of stored files on a real directory under the system's temporary one.
 * The tests cover the size bound, paths that hold something other than a regular file, and
 * replacement by rename. Expected contents are mostly read back through read_stored_file, so a
 * fault there can also fail the write tests.
 */
#include "stored_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>
#include <random>

#include "odd_files.h"

namespace quillo::platform {
namespace {

namespace fs = std::filesystem;
using fake::OddFile;

// The framework builds a new fixture for each test, so each starts with an empty directory. The
// random number in its name keeps runs at the same time apart, and the destructor removes whatever
// a test left.
class StoredFileTest : public ::testing::Test {
 protected:
  StoredFileTest() : dir_(fs::temp_directory_path() / ("quillo-stored-" + std::to_string(std::random_device()()))) {
    fs::create_directories(dir_);
  }
  ~StoredFileTest() override { fs::remove_all(dir_); }

  fs::path path(const std::string& name) const { return dir_ / name; }
  void write(const fs::path& at, const std::string& content) const {
    std::ofstream(at, std::ios::binary) << content;
  }

  fs::path dir_;
};

TEST_F(StoredFileTest, ReadsRegularFilesWholeUpToTheBound) {
  write(path("small"), R"({"zone":"left"})");
  EXPECT_EQ(read_stored_file(path("small")), R"({"zone":"left"})");
  // An empty file gives an empty string, which is distinct from the nullopt of a missing one.
  write(path("empty"), "");
  EXPECT_EQ(read_stored_file(path("empty")), "");
  fs::create_symlink(path("small"), path("link"));
  EXPECT_EQ(read_stored_file(path("link")), R"({"zone":"left"})");
  EXPECT_EQ(read_stored_file(path("missing")), std::nullopt);

  // The bound is inclusive: with a limit of 100, 100 bytes are returned and 101 are refused whole,
  // not cut short.
  write(path("exact"), std::string(100, 'x'));
  EXPECT_EQ(read_stored_file(path("exact"), 100), std::string(100, 'x'));
  write(path("longer"), std::string(101, 'x'));
  EXPECT_EQ(read_stored_file(path("longer"), 100), std::nullopt);
  write(path("huge"), std::string(kStoredFileLimit + 1, 'x'));
  EXPECT_EQ(read_stored_file(path("huge")), std::nullopt);
}

TEST_F(StoredFileTest, AnythingButARegularFileIsUnreadableAndNeverWrittenThrough) {
  for (const OddFile kind : fake::kOddFiles) {
    SCOPED_TRACE(fake::odd_file_name(kind));
    const fs::path at = path("stored.json");
    fake::place_odd_file(at, kind);
    // A pipe without a writer or reader would block the open for ever; /dev/zero never ends.
    EXPECT_EQ(read_stored_file(at), std::nullopt);
    EXPECT_FALSE(write_stored_file(at, "{}"));
    // Every kind is placed at the same path, so it has to be cleared before the next round.
    fs::remove_all(at);
  }
}

TEST_F(StoredFileTest, APipeWithAReaderGetsNothingWritten) {
  const fs::path at = path("stored.json");
  fake::place_odd_file(at, OddFile::Fifo);
  // Opening without blocking lets the reader exist before any writer. With a reader present a
  // non-blocking open for writing would succeed, so the refusal has to come from the check of the
  // file's kind.
  const int reader = open(at.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(write_stored_file(at, "{}"));
  char byte;
  // A read of 0 means an empty pipe with no writer; had a byte been written, this would return 1.
  EXPECT_EQ(read(reader, &byte, 1), 0);
  close(reader);
}

TEST_F(StoredFileTest, WritesReplaceTheWholeContent) {
  const fs::path at = path("stored.json");
  // The earlier content is longer than the new one, so a write in place without truncation would
  // leave a tail behind.
  write(at, "a much longer earlier content");
  EXPECT_TRUE(write_stored_file(at, R"({"main":true})"));
  EXPECT_EQ(read_stored_file(at), R"({"main":true})");
  // The partial file is created beside the target, so a missing parent directory fails the write.
  EXPECT_FALSE(write_stored_file(path("no-such-dir") / "x", "{}"));
}

// The earlier file is replaced whole, never emptied and refilled in place: a reader holding it
// (as a process ended halfway through a write would leave it) still finds the old content.
TEST_F(StoredFileTest, AWriteReplacesTheFileWholeAndLeavesNothingBeside) {
  const fs::path at = path("stored.json");
  write(at, R"({"zone":"left"})");
  // The second name keeps the old file alive after the rename; a write in place would show through
  // it.
  fs::create_hard_link(at, path("held"));
  EXPECT_TRUE(write_stored_file(at, R"({"zone":"right"})"));
  EXPECT_EQ(read_stored_file(at), R"({"zone":"right"})");
  EXPECT_EQ(read_stored_file(path("held")), R"({"zone":"left"})");

  // Through a link, the file it names is the one replaced.
  fs::create_symlink(at, path("link"));
  EXPECT_TRUE(write_stored_file(path("link"), R"({"zone":"bottom"})"));
  // A rename onto the link's own path would have turned it into a regular file.
  EXPECT_TRUE(fs::is_symlink(path("link")));
  EXPECT_EQ(read_stored_file(at), R"({"zone":"bottom"})");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified, hence the sort. A leftover partial file would show up as a
  // fourth name.
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"held", "link", "stored.json"}));
}

}  // namespace
}  // namespace quillo::platform
