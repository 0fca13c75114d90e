// The table the build generated from the real pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "asset_server.h"
#include "embedded_assets.h"

namespace quillo::config {
namespace {

// The tests of the shared body need this entry to reach kKeepDecodedFrom, since a smaller one gets
// a new string per request.
constexpr char kRuntimeWasm[] = "/runtime/ort-wasm-simd-threaded.jsep.wasm";

// All three spellings of the root must give the same page, recognised by its pill element and
// carrying the policy.
TEST(EmbeddedAssets, RootAnswersThePillDocument) {
  AssetServer server(embedded_asset_table(), "default-src 'self'");
  for (const char* request : {"/", "", "/index.html"}) {
    ServedAsset served = server.answer(request);
    ASSERT_TRUE(served.found) << request;
    EXPECT_EQ(served.mime, "text/html");
    EXPECT_NE(served.body->find("id=\"pill\""), std::string::npos) << request;
    EXPECT_NE(served.body->find("Content-Security-Policy"), std::string::npos);
  }
}

TEST(EmbeddedAssets, HoldsThePagesImagesAndRuntime) {
  const AssetTable& table = embedded_asset_table();
  for (const char* path : {"/index.html", "/zones.html", "/app.html", "/theme.js", "/icon-512.png", "/sarv.svg",
                           "/runtime/ort-wasm-simd-threaded.jsep.mjs", kRuntimeWasm}) {
    EXPECT_NE(table.find(path), nullptr) << path;
  }
}

// Takes the body served for kRuntimeWasm as the reference and then walks the whole table, so a
// newly added .wasm entry is checked without changing the test.
TEST(EmbeddedAssets, EveryWasmPathAnswersTheRuntimeBytesAsWasm) {
  const AssetTable& table = embedded_asset_table();
  AssetServer server(table, "");
  const ServedAsset runtime = server.answer(kRuntimeWasm);
  ASSERT_TRUE(runtime.found);
  // The first four bytes of a WebAssembly module. The explicit length is needed because the
  // literal begins with a zero byte.
  ASSERT_EQ(runtime.body->compare(0, 4, std::string("\0asm", 4)), 0);
  for (const AssetEntry& entry : table.entries) {
    if (!entry.path.ends_with(".wasm")) continue;
    const ServedAsset served = server.answer(entry.path);
    EXPECT_EQ(served.mime, "application/wasm") << entry.path;
    // Copies of the runtime under "/assets/" must match it byte for byte; if the table has none,
    // nothing is compared here.
    if (entry.path.starts_with("/assets/ort-wasm-simd-threaded.jsep")) EXPECT_EQ(*served.body, *runtime.body);
  }
}

// Equal pointers, not merely equal contents, show that the four requests were given the same
// decoded string.
TEST(AssetServer, ConcurrentFirstRequestsShareOneDecodedBody) {
  AssetServer server(embedded_asset_table(), "");
  std::vector<ServedAsset> answers(4);
  std::vector<std::thread> threads;
  // Each thread writes to its own element, and the vector already has its final size, so the
  // captured references stay valid until the joins.
  for (auto& answer : answers) threads.emplace_back([&server, &answer] { answer = server.answer(kRuntimeWasm); });
  for (auto& thread : threads) thread.join();
  for (const auto& answer : answers) {
    ASSERT_TRUE(answer.found);
    EXPECT_EQ(answer.body.get(), answers[0].body.get());
  }
  EXPECT_EQ(answers[0].body->compare(0, 4, std::string("\0asm", 4)), 0);
  // Later requests share the kept body.
  EXPECT_EQ(server.answer(kRuntimeWasm).body.get(), server.answer(kRuntimeWasm).body.get());
}

// The declared size is exactly the threshold, which sends this entry down the shared decoding
// route, where its 64 filler bytes must fail to decode.
TEST(AssetServer, ADamagedLargeBodyIsRefusedToEveryRequestAndNeverKept) {
  const std::vector<std::uint8_t> garbage(64, 0xff);
  // The table only views this array, and the array only views garbage, so both are declared before
  // the server and outlive it.
  const AssetEntry entries[] = {{"/runtime/broken.wasm", garbage, AssetServer::kKeepDecodedFrom}};
  AssetServer server(AssetTable{entries, {}, {}}, "");
  std::vector<ServedAsset> answers(3);
  std::vector<std::thread> threads;
  for (auto& answer : answers) threads.emplace_back([&server, &answer] { answer = server.answer("/runtime/broken.wasm"); });
  for (auto& thread : threads) thread.join();
  // By now the threads have ended and the failed decode has been erased, so this request decodes
  // anew and must report the same kind of error.
  answers.push_back(server.answer("/runtime/broken.wasm"));
  for (const auto& answer : answers) {
    EXPECT_FALSE(answer.found);
    EXPECT_EQ(answer.body, nullptr);
    EXPECT_TRUE(answer.message.starts_with("asset /runtime/broken.wasm is damaged: ")) << answer.message;
  }
}

}  // namespace
}  // namespace quillo::config
