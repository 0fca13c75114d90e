/*
 * Runs the updater end to end: a loopback server announces and serves releases, a real HTTP client
 * fetches them, and a real directory under the temporary folder is replaced. A test publishes
 * metadata and an archive, calls check() for the announcement, then passes that to
 * download_and_install(), which judges the signature file, downloads, verifies the archive and
 * installs. Snapshots of the installed folder taken before and after show whether it was replaced
 * whole or left alone. The fixture also redirects TMPDIR, so that leftover temporary files can be
 * seen.
 */
#include "release_updater.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "curl_http_client.h"
#include "directory_installation.h"
#include "loopback_server.h"
#include "test_archives.h"
#include "test_signing.h"

namespace quillo::updater::testing {
namespace {

namespace fs = std::filesystem;
using Type = ArchiveEntry::Type;

// Every entry below `root`: its type, and a file's mode bits and content.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  // Keys are paths relative to the root, so snapshots of two different folders can be compared
  // directly, as the damaged-archive test does with its probe folder.
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    // Links are tested first because is_directory() follows them: a link to a folder would
    // otherwise be recorded as a folder, and its target lost.
    if (entry.is_symlink()) {
      out[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      out[name] = "directory";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      // Just the owner's execute bit is recorded, so differences in umask do not disturb the
      // comparison. The word before the first space is parsed again where a test rebuilds the
      // folder from a snapshot.
      const bool executable = (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
      out[name] = (executable ? "executable " : "file ") +
                  std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
  }
  return out;
}

// A complete release with each kind of entry the installation accepts. The manifest lists files
// and links, but neither the directory "lib" nor itself. It has to stay the second entry, since a
// test reads its text as kRelease[1].content.
const std::vector<ArchiveEntry> kRelease = {
    {"quillo", "new executable", Type::File, 0755},
    {"quillo.manifest", "quillo\nlib/data.txt\nlib/current\nlib/same.txt\n"},
    {"lib", "", Type::Directory, 0755},
    {"lib/data.txt", "new data"},
    {"lib/current", "", Type::Symlink, 0777, "data.txt"},
    {"lib/same.txt", "", Type::Hardlink, 0644, "lib/data.txt"},
};

// Gives each test its own installed folder, server and signing key. The scratch folder is a
// sibling of root_, not a child, so it does not show up in beside_installed().
class ReleaseUpdaterTest : public ::testing::Test {
 protected:
  // The process id and the test's name keep tests that run in parallel apart. root_ is computed in
  // the initializer list, before TMPDIR is changed below; after that change temp_directory_path()
  // would point into the scratch folder.
  ReleaseUpdaterTest()
      : root_(fs::temp_directory_path() / ("quillo-release-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        installed_(root_ / "Quillo"),
        scratch_(root_.string() + "-tmp"),
        installation_(installed_.string(), "quillo") {
    // An earlier run that crashed under the same process id may have left folders behind.
    fs::remove_all(root_);
    fs::remove_all(scratch_);
    fs::create_directories(installed_);
    // The update's temporary folder is made here, where the tests can see what is left of it.
    fs::create_directories(scratch_);
    // The old value is copied into a string, because setenv may invalidate the pointer that getenv
    // returned. An unset variable stays distinct from an empty one, so the destructor can restore
    // either.
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr) saved_tmpdir_ = tmpdir;
    setenv("TMPDIR", scratch_.c_str(), 1);
    // The old version has an executable, a file that the new release lacks, and a manifest that
    // lists both. Without that manifest the installation would refuse to replace the folder.
    std::ofstream(installed_ / "quillo") << "old executable";
    fs::permissions(installed_ / "quillo", fs::perms::owner_exec, fs::perm_options::add);
    std::ofstream(installed_ / "old-only.txt") << "old";
    std::ofstream(installed_ / "quillo.manifest") << "quillo\nold-only.txt\n";
    // Taken last, when the files and the execute bit are in place; the refusal tests compare
    // against it.
    before_ = snapshot(installed_);
  }
  ~ReleaseUpdaterTest() override {
    // The variable belongs to the whole process, so leaving it changed would send later tests to a
    // folder that is deleted just below.
    if (saved_tmpdir_) {
      setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    fs::remove_all(root_);
    fs::remove_all(scratch_);
  }

  // The defaults fit most tests: 0.1.15 is older than the published 0.2.0, and the limit is the
  // real one. Tests of the size limit pass a small one instead of serving half a gibibyte.
  ReleaseUpdater updater(const std::string& running_version = "0.1.15",
                         std::size_t archive_size_limit = kReleaseArchiveLimit) {
    return ReleaseUpdater(http_, installation_,
                          {server_.url("/mac/latest.json"), configured_key(key_), running_version, archive_size_limit});
  }
  // The archive bytes as a file, as the installation takes them.
  std::string archive_file(const std::string& bytes) {
    // The file lies in root_, beside the installed folder, so beside_installed() lists it after a
    // call. Each call overwrites the same path, so an earlier archive is gone.
    const fs::path path = root_ / "archive.tar.gz";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path.string();
  }
  // What the updates left in the temporary directory: nothing.
  std::vector<std::string> left_in_temporary() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch_)) names.push_back(entry.path().filename().string());
    return names;
  }
  // Announces `version` with an archive and its signature file.
  void publish(const std::string& version, const std::string& archive, const std::string& signature_file) {
    // The signature is passed separately from the archive, so a test can announce one that does
    // not belong to the served bytes. A test may also replace this route after publishing.
    server_.route("/mac/Quillo.tar.gz", {200, archive});
    publish_metadata(version, signature_file);
  }
  void publish_metadata(const std::string& version, const std::string& signature_file) {
    // The signature file is base64 encoded once more to fit its lines into a JSON string. The
    // extra "notes" member shows that unknown members are ignored.
    server_.route("/mac/latest.json", {200, R"({"version":")" + version + R"(","url":")" +
                                                 server_.url("/mac/Quillo.tar.gz") + R"(","signature":")" +
                                                 base64(signature_file) + R"(","notes":"ignored"})"});
  }
  // What is left beside the installed directory: nothing but the directory itself.
  std::vector<std::string> beside_installed() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Members are initialized in this order, whatever the initializer list says: installed_ and
  // scratch_ need root_, and installation_ needs installed_.
  fs::path root_;
  fs::path installed_;
  fs::path scratch_;
  std::optional<std::string> saved_tmpdir_;
  LoopbackServer server_;
  platform::qt::CurlHttpClient http_;
  platform::qt::DirectoryInstallation installation_;
  TestKey key_ = make_test_key();
  std::map<std::string, std::string> before_;
};

TEST_F(ReleaseUpdaterTest, ANewerReleaseReplacesTheInstalledDirectory) {
  const std::string archive = make_tar_gz(kRelease);
  publish("0.2.0", archive, sign(key_, archive));
  ReleaseUpdater facility = updater();
  Result<std::optional<AnnouncedUpdate>> announced = facility.check();
  ASSERT_TRUE(announced) << announced.error();
  ASSERT_TRUE(announced->has_value());
  EXPECT_EQ((*announced)->version, "0.2.0");

  const Result<void> installed = facility.download_and_install(**announced);
  ASSERT_TRUE(installed) << installed.error();
  // The whole map is compared, so old-only.txt must be gone: the folder is replaced, not merged.
  // The hard link reads as a file with the content of lib/data.txt.
  EXPECT_EQ(snapshot(installed_), (std::map<std::string, std::string>{{"quillo", "executable new executable"},
                                                                       {"quillo.manifest", "file " + kRelease[1].content},
                                                                       {"lib", "directory"},
                                                                       {"lib/data.txt", "file new data"},
                                                                       {"lib/current", "link to data.txt"},
                                                                       {"lib/same.txt", "file new data"}}));
  // No staging or backup folder may remain beside the installed one.
  EXPECT_EQ(beside_installed(), std::vector<std::string>{"Quillo"});
  EXPECT_EQ(left_in_temporary(), std::vector<std::string>{});
}

TEST_F(ReleaseUpdaterTest, OnlyAHigherVersionIsNewer) {
  // Versions are ordered as in semantic versioning: 0.1.15-beta.1 comes before 0.1.15 and build
  // metadata does not count, while 0.1.16-rc.1 is still above 0.1.15.
  const std::pair<const char*, bool> cases[] = {
      {"0.1.15", false}, {"0.1.14", false},     {"0.1.15-beta.1", false}, {"0.1.15+build.7", false},
      {"0.1.16", true},  {"0.1.16-rc.1", true}, {"1.0.0", true},
  };
  for (const auto& [version, newer] : cases) {
    SCOPED_TRACE(version);
    // check() does not verify the signature, so any text that survives the base64 round trip will
    // do here.
    publish_metadata(version, "unused");
    Result<std::optional<AnnouncedUpdate>> announced = updater().check();
    ASSERT_TRUE(announced) << announced.error();
    EXPECT_EQ(announced->has_value(), newer);
  }
}

TEST_F(ReleaseUpdaterTest, MetadataThatCannotBeReadIsAnError) {
  // Each body breaks one rule, so the message names the member at fault. The last one is valid
  // metadata whose transfer is cut short, which has to fail as a fetch error and not be parsed.
  const std::pair<Route, std::string> cases[] = {
      {{404, "not found"}, "fetching the release metadata: HTTP status 404 from " + server_.url("/mac/latest.json")},
      {{200, "{\"version\":\"0.2.0\""}, "reading the release metadata: not a JSON object"},
      {{200, "[]"}, "reading the release metadata: not a JSON object"},
      {{200, "{\"version\":\"0.2.0\",\"url\":\"http://a/b\",\"signature\":\"\"} trailing"},
       "reading the release metadata: not a JSON object"},
      {{200, "{\"url\":\"http://a/b\",\"signature\":\"\"}"}, "reading the release metadata: no text \"version\""},
      {{200, "{\"version\":2,\"url\":\"http://a/b\",\"signature\":\"\"}"},
       "reading the release metadata: no text \"version\""},
      {{200, "{\"version\":\"v2\",\"url\":\"http://a/b\",\"signature\":\"\"}"},
       "reading the release metadata: version \"v2\": expected major.minor.patch in \"v2\""},
      {{200, "{\"version\":\"0.2.0\",\"url\":\"file:///etc/passwd\",\"signature\":\"\"}"},
       "reading the release metadata: \"url\" is not a web address"},
      {{200, "{\"version\":\"0.2.0\",\"url\":\"http://a/b\",\"signature\":\"*\"}"},
       "reading the release metadata: \"signature\" is not base64"},
      {{200, "{\"version\":\"0.2.0\",\"url\":\"http://a/b\"}"}, "reading the release metadata: no text \"signature\""},
      {{200, "{\"version\":\"0.2.0\",\"url\":\"http://a/b\",\"signature\":\"\"}", true},
       "fetching the release metadata: "},
  };
  for (const auto& [route, error] : cases) {
    SCOPED_TRACE(route.body);
    server_.route("/mac/latest.json", route);
    Result<std::optional<AnnouncedUpdate>> announced = updater().check();
    ASSERT_FALSE(announced);
    // A prefix is compared because the end of a transfer error comes from the HTTP client.
    EXPECT_TRUE(announced.error().starts_with(error)) << announced.error();
  }
}

TEST_F(ReleaseUpdaterTest, MetadataOverOneMebibyteIsRefusedUnread) {
  // The padding alone fills the limit, so any JSON before it goes over. White space after the
  // object is allowed, which leaves the size as the sole reason for refusal.
  const std::string padding(kReleaseMetadataLimit, ' ');
  const std::string valid = R"({"version":"0.2.0","url":"http://a/b","signature":""})";
  // The first answer announces 1200 MiB and sends nothing, so it must be refused by its length
  // alone. The second has no announced length, so the received bytes have to be counted.
  const Route cases[] = {
      {200, "", false, std::optional<std::size_t>(1200u << 20)},    // announced, nothing sent
      {200, valid + padding, false, std::optional<std::size_t>()},  // streamed without a length
      {200, valid + padding},
  };
  for (const Route& route : cases) {
    SCOPED_TRACE(route.body.size());
    server_.route("/mac/latest.json", route);
    Result<std::optional<AnnouncedUpdate>> announced = updater().check();
    ASSERT_FALSE(announced);
    EXPECT_EQ(announced.error(), "fetching the release metadata: the answer is larger than 1048576 bytes");
  }
  // Up to the limit is read.
  server_.route("/mac/latest.json", {200, valid + padding.substr(valid.size())});
  // The body is now exactly 1048576 bytes, the object plus the remaining padding: the limit itself
  // is still allowed.
  EXPECT_TRUE(updater().check());
}

TEST_F(ReleaseUpdaterTest, ASignatureThatCannotVerifyIsRefusedBeforeTheArchiveIsFetched) {
  const std::string archive = make_tar_gz(kRelease);
  const std::string good = sign(key_, archive);
  std::string altered_comment = good;
  altered_comment.replace(altered_comment.find("timestamp:0"), 11, "timestamp:1");
  // All of these can be judged without the archive. The trusted comment's signature covers the
  // comment and the main signature, not the archive's bytes, so an altered comment shows before
  // any download.
  const std::pair<std::string, std::string> cases[] = {
      {"", "the signature is not a minisign signature file"},
      {"untrusted comment: x\nnot base64\ntrusted comment: y\nAAAA\n",
       "the signature is not a minisign signature file"},
      {sign(make_test_key(), archive), "the signature was made with another key"},
      {altered_comment, "the trusted comment's signature does not verify"},
      // Over the whole archive: it could be checked only with the archive in memory.
      {sign(key_, archive, false), "the signature is of the legacy kind, made over the whole archive"},
  };
  for (const auto& [signature, error] : cases) {
    SCOPED_TRACE(error);
    publish("0.2.0", archive, signature);
    ReleaseUpdater facility = updater();
    Result<std::optional<AnnouncedUpdate>> announced = facility.check();
    ASSERT_TRUE(announced && announced->has_value());
    const Result<void> installed = facility.download_and_install(**announced);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "verifying the release: " + error);
    // The server's count runs over all cases, so a single early download would fail this and every
    // later round.
    EXPECT_EQ(server_.requests("/mac/Quillo.tar.gz"), 0u);
    EXPECT_EQ(snapshot(installed_), before_);
    EXPECT_EQ(left_in_temporary(), std::vector<std::string>{});
  }
}

TEST_F(ReleaseUpdaterTest, AnArchiveOverTheSizeLimitIsRefusedAndLeavesNothingBehind) {
  const std::string archive = make_tar_gz(kRelease);
  // 256 KiB, four times the 64 KiB limit that the streamed cases set, so the transfer has to be
  // stopped on the way.
  const std::string unannounced_junk(256u << 10, 'x');
  struct Case {
    const char* name;
    Route route;
    std::size_t limit;
    std::string error;
  };
  // The first case announces 536870913 bytes, one more than the real limit, without sending them.
  // The others lower the limit to 65536 bytes and really send too much.
  const Case cases[] = {
      {"announced",
       {200, "", false, std::optional<std::size_t>(kReleaseArchiveLimit + 1)},
       kReleaseArchiveLimit,
       "downloading the release: the answer is larger than 536870912 bytes"},
      {"streamed without a length",
       {200, unannounced_junk, false, std::optional<std::size_t>()},
       64u << 10,
       "downloading the release: the answer is larger than 65536 bytes"},
      {"streamed with a length",
       {200, unannounced_junk},
       64u << 10,
       "downloading the release: the answer is larger than 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    publish("0.2.0", archive, sign(key_, archive));
    // Replaces the archive route set by publish(). The announced signature stays well formed and
    // of the right key, so the updater gets as far as the download.
    server_.route("/mac/Quillo.tar.gz", c.route);
    ReleaseUpdater facility = updater("0.1.15", c.limit);
    Result<std::optional<AnnouncedUpdate>> announced = facility.check();
    ASSERT_TRUE(announced && announced->has_value());
    const Result<void> installed = facility.download_and_install(**announced);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), c.error);
    EXPECT_EQ(snapshot(installed_), before_);
    EXPECT_EQ(left_in_temporary(), std::vector<std::string>{});
  }
  // An archive of exactly the limit is installed.
  publish("0.2.0", archive, sign(key_, archive));
  // The limit is inclusive: an archive of archive.size() bytes passes, and one more byte would
  // not.
  ReleaseUpdater facility = updater("0.1.15", archive.size());
  const Result<void> installed = facility.download_and_install(**facility.check());
  EXPECT_TRUE(installed) << installed.error();
  EXPECT_EQ(left_in_temporary(), std::vector<std::string>{});
}

TEST_F(ReleaseUpdaterTest, AnUnreachableServerIsAnError) {
  // Nothing is expected to listen on port 1 of the loopback address, so the connection is refused
  // at once instead of timing out.
  ReleaseUpdater facility(http_, installation_, {"http://127.0.0.1:1/mac/latest.json", configured_key(key_), "0.1.15"});
  Result<std::optional<AnnouncedUpdate>> announced = facility.check();
  ASSERT_FALSE(announced);
  EXPECT_TRUE(announced.error().starts_with("fetching the release metadata: ")) << announced.error();
}

TEST_F(ReleaseUpdaterTest, ARefusedReleaseLeavesTheInstalledFilesAsTheyWere) {
  struct Case {
    const char* name;
    std::string served;  // the archive's bytes
    std::string signature_file;
    std::string error;  // how the error begins
    int status = 200;
    bool cut_short = false;
  };
  // Signs exactly the bytes it serves, so the signature check passes and the refusal has to come
  // from the installation. A valid signature does not excuse a bad archive.
  const auto signed_archive = [this](const char* name, const std::vector<ArchiveEntry>& entries, std::string error) {
    const std::string bytes = make_tar_gz(entries);
    return Case{name, bytes, sign(key_, bytes), "installing the release: " + error};
  };
  const ArchiveEntry executable{"quillo", "x", Type::File, 0755};
  const std::string archive = make_tar_gz(kRelease);
  std::string tampered = archive;
  // One flipped bit in the middle keeps the size, so the signature over the original archive is
  // what has to catch it.
  tampered[tampered.size() / 2] ^= 1;

  // The cases follow the stages: verifying, downloading, then installing. In "through a link" both
  // names look harmless by themselves, but "out" points to "..", so "out/escaped" would be written
  // outside the folder.
  const Case cases[] = {
      {"tampered archive", tampered, sign(key_, archive), "verifying the release: the signature does not match"},
      {"another key", archive, sign(make_test_key(), archive), "verifying the release: the signature was made with"},
      {"missing archive", archive, sign(key_, archive), "downloading the release: HTTP status 404", 404},
      {"download cut short", archive, sign(key_, archive), "downloading the release: ", 200, true},
      {"not an archive", "plain text", sign(key_, "plain text"), "installing the release: not a release archive"},
      signed_archive("empty archive", {}, "the release archive is empty"),
      signed_archive("no executable", {{"lib/data.txt", "x"}}, "the release archive holds no executable quillo"),
      signed_archive("no manifest", {executable}, "the release archive is not a complete application folder: no "
                                                 "quillo.manifest"),
      signed_archive("an unlisted file", {executable, {"quillo.manifest", "quillo\n"}, {"extra.txt", "x"}},
                     "the release archive is not a complete application folder: "),
      signed_archive("executable without execute permission", {{"quillo", "x", Type::File, 0644}},
                     "the release archive holds no executable quillo"),
      signed_archive("parent path", {executable, {"../escaped", "x"}},
                     "the archive entry \"../escaped\" lies outside"),
      signed_archive("absolute path", {executable, {"/tmp/quillo-escaped", "x"}},
                     "the archive entry \"/tmp/quillo-escaped\" lies outside"),
      signed_archive("through a link", {executable, {"out", "", Type::Symlink, 0777, ".."}, {"out/escaped", "x"}},
                     "the archive entry \"out/escaped\" lies outside"),
      signed_archive("hard link outside", {executable, {"h", "", Type::Hardlink, 0644, "../x"}},
                     "the archive entry \"h\" links outside"),
      signed_archive("pipe", {executable, {"pipe", "", Type::Fifo}}, "the archive entry \"pipe\" is not a file"),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    publish("0.2.0", c.served, c.signature_file);
    // publish() serves the archive whole with status 200; a case with another status or a broken
    // transfer replaces that route. The cut answer sends half of the bytes.
    if (c.status != 200 || c.cut_short) {
      server_.route("/mac/Quillo.tar.gz", {c.status, c.cut_short ? c.served.substr(0, c.served.size() / 2) : c.served,
                                           c.cut_short});
    }
    ReleaseUpdater facility = updater();
    Result<std::optional<AnnouncedUpdate>> announced = facility.check();
    ASSERT_TRUE(announced && announced->has_value());
    const Result<void> installed = facility.download_and_install(**announced);
    ASSERT_FALSE(installed);
    EXPECT_TRUE(installed.error().starts_with(c.error)) << installed.error();
    EXPECT_EQ(snapshot(installed_), before_);
    EXPECT_EQ(beside_installed(), std::vector<std::string>{"Quillo"});
    EXPECT_EQ(left_in_temporary(), std::vector<std::string>{});
  }
  // Seen from the installed folder, "../escaped" and "out/escaped" would both land here. The error
  // text alone would not show that an entry was written before the refusal.
  EXPECT_FALSE(fs::exists(root_ / "escaped"));
  EXPECT_FALSE(fs::exists("/tmp/quillo-escaped"));
}

TEST_F(ReleaseUpdaterTest, AFolderThatIsNotTheApplicationsOwnIsNeverChanged) {
  const std::string archive = make_tar_gz(kRelease);
  publish("0.2.0", archive, sign(key_, archive));
  // A build tree or a shared folder such as ~/bin: no manifest, or things the manifest does not list.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"no manifest", [&] { fs::remove(installed_ / "quillo.manifest"); }},
      {"a manifest of another kind", [&] {
         // A directory under the manifest's name exists but cannot be read as a list, so a mere
         // test for existence would not be enough.
         fs::remove(installed_ / "quillo.manifest");
         fs::create_directory(installed_ / "quillo.manifest");
       }},
      {"another program beside it", [&] { std::ofstream(installed_ / "other-tool") << "theirs"; }},
      {"a folder of someone else's", [&] {
         fs::create_directory(installed_ / "share");
         std::ofstream(installed_ / "share" / "notes.txt") << "theirs";
       }},
      {"an unlisted link", [&] { fs::create_symlink("/usr/bin", installed_ / "bin"); }},
  };
  for (const auto& [name, make_foreign] : cases) {
    SCOPED_TRACE(name);
    make_foreign();
    // Taken after the foreign change and so different from before_: the foreign things themselves
    // must survive.
    const auto before = snapshot(installed_);
    ReleaseUpdater facility = updater();
    Result<std::optional<AnnouncedUpdate>> announced = facility.check();
    ASSERT_TRUE(announced && announced->has_value());
    const Result<void> installed = facility.download_and_install(**announced);
    ASSERT_FALSE(installed);
    EXPECT_TRUE(installed.error().starts_with(
        "installing the release: refused to replace a folder that is not the application's own: "))
        << installed.error();
    EXPECT_EQ(snapshot(installed_), before);
    EXPECT_EQ(beside_installed(), std::vector<std::string>{"Quillo"});
    // Back to the installed folder as it was.
    fs::remove_all(installed_);
    fs::create_directories(installed_);
    for (const auto& [path, kind] : before_) {
      // Cuts the kind off at the first space: "executable old executable" gives back "old
      // executable", and "file old" gives "old". This works because before_ holds plain files
      // only, no folders or links.
      const std::string content = kind.substr(kind.find(' ') + 1);
      std::ofstream(installed_ / path) << content;
      if (kind.starts_with("executable ")) fs::permissions(installed_ / path, fs::perms::owner_exec, fs::perm_options::add);
    }
    // Stops the test if the rebuilt folder differs, since the next case would then be refused for
    // the wrong reason.
    ASSERT_EQ(snapshot(installed_), before_);
  }
}

TEST_F(ReleaseUpdaterTest, ADamagedArchiveInstallsWholeOrNotAtAll) {
  const std::string archive = make_tar_gz(kRelease);
  // What a fresh install of `bytes` holds; none when it is refused.
  const auto fresh_install = [&](const std::string& bytes) -> std::optional<std::map<std::string, std::string>> {
    const fs::path probe = root_ / "probe";
    fs::create_directories(probe);
    std::ofstream(probe / "quillo") << "old";
    std::ofstream(probe / "quillo.manifest") << "quillo\n";
    const bool installed =
        bool(platform::qt::DirectoryInstallation(probe.string(), "quillo").replace_with_archive(archive_file(bytes)));
    std::optional<std::map<std::string, std::string>> content;
    if (installed) content = snapshot(probe);
    fs::remove_all(probe);
    return content;
  };
  const auto names = [](const std::map<std::string, std::string>& content) {
    std::vector<std::string> out;
    for (const auto& [name, kind] : content) out.push_back(name);
    return out;
  };
  // The undamaged archive has to install, and its result is the reference for the file names
  // below.
  const std::map<std::string, std::string> release = *fresh_install(archive);
  int refused = 0;
  // Steps of 7 bytes spread the damage over headers and data while keeping the number of installs
  // down. At 0 the first gzip byte 0x1f becomes 0x45, and the cut archive is empty.
  for (std::size_t at = 0; at < archive.size(); at += 7) {
    std::string damaged = archive;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
    for (const std::string& bytes : {damaged, archive.substr(0, at)}) {
      // Taken anew each round, because an earlier damaged archive may have been installed and now
      // be the current content.
      const auto before = snapshot(installed_);
      if (installation_.replace_with_archive(archive_file(bytes))) {
        // gzip's checksum is not verified by the unpacking (the signature guards the content), so
        // a flipped bit may alter a file's bytes; never the set of files, and never a mixture.
        const auto installed = snapshot(installed_);
        EXPECT_EQ(names(installed), names(release)) << "damaged at " << at;
        // A differing result must equal a fresh install of the same bytes. Anything left over from
        // the previous content of the folder would show as a difference.
        if (installed != release) EXPECT_EQ(installed, fresh_install(bytes)) << "damaged at " << at;
      } else {
        ++refused;
        EXPECT_EQ(snapshot(installed_), before) << "damaged at " << at;
      }
      EXPECT_EQ(beside_installed(), (std::vector<std::string>{"Quillo", "archive.tar.gz"}));
    }
  }
  // Without a single refusal the branch above would never have been tested.
  EXPECT_GT(refused, 0);
}

TEST_F(ReleaseUpdaterTest, AConfiguredKeyThatIsNoKeyRefusesToInstall) {
  const std::string archive = make_tar_gz(kRelease);
  publish("0.2.0", archive, sign(key_, archive));
  // The bad key is not noticed by check(), which succeeds below; it stops the update at
  // download_and_install(), before the folder is touched.
  ReleaseUpdater facility(http_, installation_, {server_.url("/mac/latest.json"), "bm90IGEga2V5", "0.1.15"});
  Result<std::optional<AnnouncedUpdate>> announced = facility.check();
  ASSERT_TRUE(announced && announced->has_value());
  EXPECT_FALSE(facility.download_and_install(**announced));
  EXPECT_EQ(snapshot(installed_), before_);
}

}  // namespace
}  // namespace quillo::updater::testing
