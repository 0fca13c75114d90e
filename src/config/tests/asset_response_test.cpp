/*
 * Tests request lookup, content types, decompression and the policy in HTML against small tables
 * built in memory. Table compresses each added file and keeps the bytes and paths that its entries
 * point to, site() fills one with sample pages, and the tests pass table() to the functions under
 * test. A Table must outlive each AssetTable taken from it.
 */
#include "asset_response.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace quillo::config {
namespace {

// A small table built the way the build step builds the real one.
class Table {
 public:
  // Entries hold views into stored strings, so those live in deques: growing a deque at its end
  // leaves existing elements in place, whereas a growing vector would move them and break the
  // views to short strings.
  Table& add(std::string path, const std::string& content) {
    std::string& stored = compressed_.emplace_back(BrotliEncoderMaxCompressedSize(content.size()) + 64, '\0');
    std::size_t size = stored.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                                      reinterpret_cast<const std::uint8_t*>(content.data()), &size,
                                      reinterpret_cast<std::uint8_t*>(stored.data())));
    // size now holds the length of the actual stream. The cut comes before the entry takes its
    // span, so the padding is not part of the stored body.
    stored.resize(size);
    const std::string& kept_path = paths_.emplace_back(std::move(path));
    entries_.push_back({kept_path, {reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size()},
                        content.size()});
    // AssetTable::find does a binary search, so the order must hold after every add. "/docs.txt"
    // sorts before "/docs/index.html" because "." is below "/".
    std::sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return *this;
  }
  // The spans view this object's vectors, so a later add may invalidate a table taken earlier.
  AssetTable table() const { return {entries_, hashes_, {}}; }
  std::vector<std::string_view> hashes_;

 private:
  std::deque<std::string> compressed_;
  std::deque<std::string> paths_;
  std::vector<AssetEntry> entries_;
};

// script-src sits in the middle, so a hash source appended to the end of the policy would land in
// the wrong directive and show up.
constexpr char kPolicy[] = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'";

Table site() {
  Table t;
  t.add("/index.html", "<html><head><title>pill</title></head></html>")
      .add("/zones.html", "<html><head></head>zones</html>")
      .add("/docs/index.html", "<html><head></head>docs</html>")
      .add("/docs.txt", "plain")
      .add("/assets/app.js", "export {};")
      .add("/runtime/x.wasm", std::string("\0asm\1\0\0\0", 8));
  return t;
}

TEST(AnswerRequest, FollowsTheFallbackOrder) {
  const Table t = site();
  struct Case {
    std::string request;
    std::string answered_by;
  };
  const std::vector<Case> cases{
      {"/zones.html", "/zones.html"},
      {"/zones", "/zones.html"},           // path + ".html"
      {"/zones/", "/zones.html"},          // trailing "/" dropped first
      {"/docs", "/docs/index.html"},       // path + "/index.html"
      {"/", "/index.html"},                // empty path means index.html
      {"", "/index.html"},
      {"/nowhere/at/all", "/index.html"},  // last fallback
      {"/assets/app.js", "/assets/app.js"},
  };
  for (const Case& c : cases) {
    const AssetResponse response = answer_request(t.table(), c.request, kPolicy);
    EXPECT_TRUE(response.found) << c.request;
    EXPECT_EQ(response.path, c.answered_by) << c.request;
  }
}

// The table has no "/index.html", so the last fallback misses too.
TEST(AnswerRequest, NotFoundNamesThePathWhenEveryFallbackMisses) {
  Table t;
  t.add("/assets/app.js", "export {};");
  const AssetResponse response = answer_request(t.table(), "/missing.js", kPolicy);
  EXPECT_FALSE(response.found);
  EXPECT_NE(response.message.find("/missing.js"), std::string::npos);
}

// With no "/index.html" to fall back on, a hit could only come from rewriting the request.
// "/assets/../assets/app.js" would name a stored file if its dots were resolved, and
// "/assets/app.js?x=1" would if its query were cut; both must miss.
TEST(AnswerRequest, HostileRequestPathsOnlyEverReachTheTable) {
  Table t;
  t.add("/assets/app.js", "export {};");
  for (const char* request : {"/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/assets/../assets/app.js",
                              "/assets/app.js%00.html", "//", "/assets/app.js?x=1"}) {
    const AssetResponse response = answer_request(t.table(), request, kPolicy);
    EXPECT_FALSE(response.found) << request;
  }
}

TEST(AnswerRequest, ChoosesTheContentTypeFromTheExtensionFound) {
  const Table t = site();
  // The request has no extension; the type comes from "/zones.html", the path that answered.
  EXPECT_EQ(answer_request(t.table(), "/zones", kPolicy).mime, "text/html");
  EXPECT_EQ(answer_request(t.table(), "/assets/app.js", kPolicy).mime, "text/javascript");
  EXPECT_EQ(answer_request(t.table(), "/runtime/x.wasm", kPolicy).mime, "application/wasm");
  for (auto [path, mime] : std::vector<std::pair<const char*, const char*>>{{"/a.mjs", "text/javascript"},
                                                                          {"/a.css", "text/css"},
                                                                          {"/a.png", "image/png"},
                                                                          {"/a.svg", "image/svg+xml"},
                                                                          {"/a.wasm", "application/wasm"}}) {
    EXPECT_EQ(content_type_for(path), mime) << path;
  }
}

TEST(AnswerRequest, DecompressesBodiesExactly) {
  const Table t = site();
  // The explicit length of 8 keeps the zero bytes, at the first of which a plain C string would
  // end.
  EXPECT_EQ(answer_request(t.table(), "/runtime/x.wasm", kPolicy).body, std::string("\0asm\1\0\0\0", 8));
  EXPECT_EQ(answer_request(t.table(), "/docs.txt", kPolicy).body, "plain");
}

// A policy in a meta element governs only what follows it, so it has to come directly after the
// opening head tag, ahead of the title.
TEST(AnswerRequest, HtmlCarriesThePolicyAheadOfEveryScript) {
  const Table t = site();
  const std::string body = answer_request(t.table(), "/", kPolicy).body;
  EXPECT_EQ(body,
            "<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; script-src "
            "'self' 'wasm-unsafe-eval'; object-src 'none'\"><title>pill</title></head></html>");
  // A body that is not HTML must come back without the policy.
  EXPECT_EQ(answer_request(t.table(), "/assets/app.js", kPolicy).body, "export {};");
}

// The new sources follow the existing ones, each after a space and before the ";" that closes
// script-src.
TEST(PolicyWithHashes, AppendsTheHashSourcesToScriptSrc) {
  Table t = site();
  t.hashes_ = {"'sha256-aaa'", "'sha256-bbb'"};
  EXPECT_EQ(policy_with_hashes(kPolicy, t.table(), "/index.html"),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-aaa' 'sha256-bbb'; object-src 'none'");
}

}  // namespace
}  // namespace quillo::config
