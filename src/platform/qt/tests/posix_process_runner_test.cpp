/*
 * Runs real programs through PosixProcessRunner and checks the captured standard output, or the
 * error text when the program cannot be started.
 */
#include "posix_process_runner.h"

#include <gtest/gtest.h>

namespace quillo::platform::qt {
namespace {

TEST(PosixProcessRunner, ReturnsStandardOutputWhateverTheExitStatus) {
  PosixProcessRunner runner;
  // The noise on standard error and the exit status 3 must not affect the result.
  Result<std::string> output = runner.run("/bin/sh", {"-c", "read line; echo \"[$line]\"; echo noise >&2; exit 3"});
  ASSERT_TRUE(output);
  EXPECT_EQ(*output, "[]\n");  // standard input is empty
}

TEST(PosixProcessRunner, ChildrenFillingBothPipesDoNotStall) {
  PosixProcessRunner runner;
  Result<std::string> output =
      runner.run("/bin/sh", {"-c", "head -c 1000000 /dev/zero >&2; head -c 1000000 /dev/zero | tr '\\0' a"});
  ASSERT_TRUE(output);
  EXPECT_EQ(output->size(), 1000000u);
}

TEST(PosixProcessRunner, AProgramThatDoesNotExistCannotBeStarted) {
  PosixProcessRunner runner;
  Result<std::string> output = runner.run("/usr/bin/osascript-not-here", {"-e", "x"});
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), "No such file or directory");
}

}  // namespace
}  // namespace quillo::platform::qt
