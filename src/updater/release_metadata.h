#pragma once
// The release metadata the update endpoint serves: one JSON object
//
//   {"version": "0.2.0",
//    "url": "https://releases.quillo.app/mac/Quillo-0.2.0.tar.gz",
//    "signature": "dW50cnVzdGVkIGNvbW1lbnQ6…"}
//
// "version" is the release's semantic version, "url" the http(s) address of its archive, and
// "signature" the base64 encoding of the archive's minisign signature file (the same encoding as
// the configured public key). Other members are ignored.
//
// The archive is a gzip-compressed tar whose top level is the content of the installed
// directory: the executable "quillo" and whatever lies beside it.
#include <string>
#include <string_view>

#include "result.h"
#include "semver.h"

namespace quillo::updater {

struct ReleaseMetadata {
  std::string version;  // as written
  config::SemVer semver;
  std::string url;
  std::string signature_file;  // decoded
};

Result<ReleaseMetadata> parse_release_metadata(std::string_view text);

}  // namespace quillo::updater
