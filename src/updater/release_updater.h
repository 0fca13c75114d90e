#pragma once
// The updater facility: the release metadata from the configured endpoint, the archive it points
// to, minisign verification against the configured key, and the installation in place of the
// installed directory. The formats are described in release_metadata.h.
#include <string>

#include "app.h"
#include "app_context.h"
#include "update_facility.h"

namespace quillo::updater {

// The most of a release's metadata that is read (a few hundred bytes are expected), and of its
// archive that is downloaded (a few dozen megabytes are expected).
inline constexpr std::size_t kReleaseMetadataLimit = 1u << 20;
inline constexpr std::size_t kReleaseArchiveLimit = 512u << 20;

struct ReleaseSource {
  std::string endpoint;
  std::string public_key;  // base64 of a minisign public-key file
  std::string running_version;
  std::size_t archive_size_limit = kReleaseArchiveLimit;
};

class ReleaseUpdater : public UpdateFacility {
 public:
  ReleaseUpdater(platform::HttpClient& http, platform::Installation& installation, ReleaseSource source)
      : http_(http), installation_(installation), source_(std::move(source)) {}

  std::string running_version() const override { return source_.running_version; }
  // Newer means a higher precedence than the running version; an equal or older release is
  // nothing newer.
  Result<std::optional<AnnouncedUpdate>> check() override;
  Result<void> download_and_install(const AnnouncedUpdate& update) override;

 private:
  platform::HttpClient& http_;
  platform::Installation& installation_;
  ReleaseSource source_;
};

// The updater facility that start-up registers: releases from the built-in configuration's
// endpoint and key, compared with its version.
platform::UpdaterPlugin release_updater_plugin(const config::AppContext& context);

}  // namespace quillo::updater
