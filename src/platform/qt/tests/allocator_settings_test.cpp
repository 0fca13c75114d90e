// Linked like the application: the allocator and its settings replace the system's in this process.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
constexpr std::size_t MiB = 1024 * 1024;

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages_total = 0;
  std::size_t pages_resident = 0;
  statm >> pages_total >> pages_resident;
  return pages_resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Small blocks, as the web engine's threads allocate them, freed behind one still in use: the
// system allocator keeps such pages resident until it is asked to trim.
TEST(Allocator, GivesFreedPagesBackOnItsOwn) {
  const std::size_t start = resident_bytes();
  std::vector<char*> blocks;
  for (std::size_t total = 0; total < 64 * MiB; total += 4096) {
    char* block = static_cast<char*>(std::malloc(4096));
    std::memset(block, 1, 4096);
    blocks.push_back(block);
  }
  char* kept = static_cast<char*>(std::malloc(4096));
  std::memset(kept, 1, 4096);
  ASSERT_GE(resident_bytes(), start + 60 * MiB);
  for (char* block : blocks) std::free(block);
  blocks.clear();
  blocks.shrink_to_fit();
  // Bounded wait for the allocator's own thread; not a measure of its speed.
  for (int tries = 0; tries < 1000 && resident_bytes() > start + 16 * MiB; ++tries) std::this_thread::sleep_for(20ms);
  EXPECT_LE(resident_bytes(), start + 16 * MiB);
  std::free(kept);
}

}  // namespace
