/*
 * Turns the text of a release's metadata into checked values: the version is parsed, the address
 * tested and the signature decoded, and the first failure is returned as an error. The signature
 * is not verified here, just decoded.
 */
#include "release_metadata.h"

#include <nlohmann/json.hpp>

#include "minisign.h"
#include "web_address.h"

namespace quillo::updater {
namespace {

using nlohmann::json;

// Treats a missing member and one that is not a string alike. The caller has to make sure that the
// document is an object.
Result<std::string> text_member(const json& document, const char* name) {
  const auto it = document.find(name);
  if (it == document.end() || !it->is_string()) return Error{std::string("no text \"") + name + "\""};
  return it->get<std::string>();
}

}  // namespace

Result<ReleaseMetadata> parse_release_metadata(std::string_view text) {
  const json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) return Error{"not a JSON object"};
  Result<std::string> version = text_member(document, "version");
  Result<std::string> url = text_member(document, "url");
  Result<std::string> signature = text_member(document, "signature");
  // Reports the first bad member in the order version, url, signature, before any of them is
  // dereferenced below.
  for (const auto* member : {&version, &url, &signature}) {
    if (!*member) return Error{member->error()};
  }
  Result<config::SemVer> semver = config::parse_semver(*version);
  if (!semver) return Error{"version \"" + *version + "\": " + semver.error()};
  if (!config::is_web_address(*url)) return Error{"\"url\" is not a web address"};
  std::optional<std::string> signature_file = decode_base64(*signature);
  if (!signature_file) return Error{"\"signature\" is not base64"};
  return ReleaseMetadata{*version, *semver, *url, *signature_file};
}

}  // namespace quillo::updater
