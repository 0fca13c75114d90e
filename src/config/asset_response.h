#pragma once
// How the application's own origin answers a web view's request from the asset table.
#include <string>
#include <string_view>

#include "asset_table.h"

namespace quillo::config {

struct AssetResponse {
  bool found = false;
  std::string path;  // the table path that answered
  std::string mime;
  std::string body;
  std::string message;  // names the requested path when nothing answered
};

// The table path tried first for a request path: the trailing "/" dropped, "" meaning "index.html".
std::string_view request_key(std::string_view request_path);

std::string_view content_type_for(std::string_view path);

// The policy served with HTML: `policy` with the script hash sources appended to script-src.
std::string policy_with_hashes(std::string_view policy, const AssetTable& table, std::string_view page);

// The entry that answers a request path after the fallbacks, or nullptr.
const AssetEntry* resolve_request(const AssetTable& table, std::string_view request_path);

// Lookup with the fallbacks path, path + ".html", path + "/index.html", "index.html"; the body
// decompressed and, for HTML, carrying the policy as a meta element.
AssetResponse answer_request(const AssetTable& table, std::string_view request_path, std::string_view policy);

}  // namespace quillo::config
