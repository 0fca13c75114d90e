/*
 * Finds out whether a newer release exists and installs it. check() fetches and parses the
 * metadata and hands back an AnnouncedUpdate, which download_and_install() takes as its input. The
 * installation goes from key and signature to download, file verification and replacement, and
 * each step returns at its first failure, so the installed directory is not touched until the
 * archive has been verified. Errors carry a prefix that names the stage.
 */
#include "release_updater.h"

#include "minisign.h"
#include "release_metadata.h"
#include "temporary_folder.h"

namespace quillo::updater {
namespace {

constexpr platform::HttpLimits kMetadataLimits{std::chrono::seconds(30), std::chrono::seconds(60), 5,
                                               kReleaseMetadataLimit};

Result<std::string> fetch(platform::HttpClient& http, const std::string& url, const platform::HttpLimits& limits) {
  Result<platform::HttpResponse> response = http.get(url, limits);
  if (!response) return Error{response.error()};
  // Any status but 200 is a failure, even another 2xx, so an error page is never parsed as
  // metadata.
  if (response->status != 200) return Error{"HTTP status " + std::to_string(response->status) + " from " + url};
  return std::move(response->body);
}

Result<MinisignKey> configured_key(const std::string& encoded) {
  const std::optional<std::string> key_file = decode_base64(encoded);
  if (!key_file) return Error{"the configured public key is not base64"};
  return parse_minisign_key_file(*key_file);
}

}  // namespace

Result<std::optional<AnnouncedUpdate>> ReleaseUpdater::check() {
  Result<std::string> body = fetch(http_, source_.endpoint, kMetadataLimits);
  if (!body) return Error{"fetching the release metadata: " + body.error()};
  Result<ReleaseMetadata> release = parse_release_metadata(*body);
  if (!release) return Error{"reading the release metadata: " + release.error()};
  Result<config::SemVer> running = config::parse_semver(source_.running_version);
  if (!running) return Error{"the running version: " + running.error()};
  // Compared as parsed versions, not as text: 0.10.0 is newer than 0.9.0, though it sorts lower as
  // a string. An empty optional is a success that means "nothing newer", distinct from the errors
  // above.
  if (!(release->semver > *running)) return std::optional<AnnouncedUpdate>{};
  return std::optional{AnnouncedUpdate{release->version, release->url, release->signature_file}};
}

Result<void> ReleaseUpdater::download_and_install(const AnnouncedUpdate& update) {
  Result<MinisignKey> key = configured_key(source_.public_key);
  if (!key) return Error{key.error()};
  // Whatever can be known of the signature is known before a byte of the archive is fetched.
  Result<MinisignSignature> signature = read_file_signature(*key, update.signature_file);
  if (!signature) return Error{"verifying the release: " + signature.error()};

  // The archive lives on disk, in a folder of this update's own that goes with everything in it
  // on every path out of here.
  std::optional<platform::TemporaryFolder> folder = platform::TemporaryFolder::create("quillo-update-");
  if (!folder) return Error{"downloading the release: cannot make a temporary folder"};
  const std::string archive = (folder->path() / "release.tar.gz").string();
  const platform::HttpLimits limits{std::chrono::seconds(30), std::chrono::minutes(30), 5, source_.archive_size_limit};
  Result<long> status = http_.download(update.url, limits, archive);
  if (!status) return Error{"downloading the release: " + status.error()};
  if (*status != 200)
    return Error{"downloading the release: HTTP status " + std::to_string(*status) + " from " + update.url};
  // Must come before the replacement below, which unpacks whatever file it is given.
  if (Result<void> verified = verify_minisign_file(*key, *signature, archive); !verified) {
    return Error{"verifying the release: " + verified.error()};
  }
  if (Result<void> installed = installation_.replace_with_archive(archive); !installed) {
    return Error{"installing the release: " + installed.error()};
  }
  return {};
}

platform::UpdaterPlugin release_updater_plugin(const config::AppContext& context) {
  // The archive limit is left out and so takes its default, kReleaseArchiveLimit, 512 MiB.
  ReleaseSource source{context.update_endpoint(), context.update_pubkey(), context.version.to_string()};
  // Captures source by value, so the plugin does not depend on context still existing when it
  // runs. The updater keeps references to the app's HTTP client and installation, which must
  // outlive it.
  return platform::UpdaterPlugin{[source](platform::AppHandle& app) {
    app.state().manage<UpdateFacility>(std::make_shared<ReleaseUpdater>(app.http(), app.installation(), source));
  }};
}

}  // namespace quillo::updater
