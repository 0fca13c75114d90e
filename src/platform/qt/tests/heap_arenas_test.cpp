// A process of its own: the heaps counted are those of this test's threads alone.
#include "heap_arenas.h"

#include <malloc.h>

#include <gtest/gtest.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace quillo::platform::qt {
namespace {

int heap_count() {
  char* text = nullptr;
  std::size_t size = 0;
  FILE* report = open_memstream(&text, &size);
  malloc_info(0, report);
  std::fclose(report);
  const std::string info(text, size);
  std::free(text);
  int heaps = 0;
  for (std::size_t at = info.find("<heap nr="); at != std::string::npos; at = info.find("<heap nr=", at + 1)) ++heaps;
  return heaps;
}

// Threads that allocate while all of them are alive: the C library would give each a heap.
TEST(HeapArenas, ThreadsAllocatingAtOnceShareAtMostTwoHeaps) {
  limit_heap_arenas();
  constexpr int thread_count = 8;
  std::barrier all_allocated(thread_count);
  std::vector<std::thread> threads;
  for (int i = 0; i < thread_count; ++i) {
    threads.emplace_back([&all_allocated] {
      void* block = std::malloc(1024);
      all_allocated.arrive_and_wait();
      std::free(block);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(heap_count(), 2);
}

}  // namespace
}  // namespace quillo::platform::qt
