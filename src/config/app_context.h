#pragma once
// The built-in configuration: everything the desktop framework needs to know about the
// application, compiled into the executable.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "asset_table.h"
#include "result.h"
#include "semver.h"
#include "window_spec.h"

namespace quillo::config {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string description;
  std::string package_name;
};

// The identity the product ships with.
Identity product_identity();

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> permissions;
};

struct PackageInfo {
  std::string product_name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct Icon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

struct AppContext {
  Identity identity;
  std::vector<platform::WindowSpec> windows;  // "pill", "zones", "main", in creation order
  std::string content_security_policy;
  std::string dev_url;
  std::string dist_dir;
  std::vector<std::string> bundle_icons;
  nlohmann::json plugins;  // per-plugin sections; only "updater" has one
  SemVer version;
  Capability capability;
  PackageInfo package;
  Icon default_icon;
  AssetTable assets;

  const platform::WindowSpec* window(const std::string& label) const;
  // The update endpoint and the minisign public key (base64 of the key file).
  std::string update_endpoint() const;
  std::string update_pubkey() const;
};

// Fills the record from built-in data; fails only on a defect in that data.
Result<AppContext> build_app_context(const AssetTable& assets, const Identity& identity = product_identity());

}  // namespace quillo::config
