/*
 * Assembles the record that describes the application from constants: its windows, security
 * policy, updater settings, version, permissions and assets. build_app_context does the work and
 * returns an error instead of a record if the development address or the version is malformed. The
 * accessors on AppContext read from a record it has filled.
 */
#include "app_context.h"

#include "default_icon.h"
#include "deployment.h"
#include "web_address.h"

namespace quillo::config {
namespace {

using platform::Size;
using platform::WindowSpec;

// The labels given here are the keys for AppContext::window, and the capability in
// build_app_context lists the same three.
std::vector<WindowSpec> window_specs(const std::string& title) {
  WindowSpec pill;
  pill.label = "pill";
  pill.page = "index.html";
  pill.title = title;
  pill.size = {56, 32};
  pill.resizable = false;
  // With no frame, no shadow and a transparent background, what shows on screen is what the page
  // itself paints.
  pill.transparent = true;
  pill.decorations = false;
  pill.always_on_top = true;
  pill.skip_taskbar = true;
  pill.shadow = false;
  pill.accept_first_mouse = true;
  pill.background_throttling = false;
  // The library window's shelf is what a start is waited for; the pill shows no more than its
  // capsule until then, and its page warms the voice, seconds of work beside the shelf's.
  pill.page_after_others = true;

  WindowSpec zones;
  zones.label = "zones";
  zones.page = "zones.html";
  zones.title = title;
  zones.size = {400, 300};
  zones.resizable = false;
  zones.transparent = true;
  zones.decorations = false;
  zones.always_on_top = true;
  zones.skip_taskbar = true;
  zones.shadow = false;
  // Waits like the pill does, which leaves the library window's page to load first.
  zones.page_after_others = true;

  WindowSpec main;
  main.label = "main";
  main.page = "app.html";
  main.title = title;
  main.size = {980, 820};
  main.min_size = Size{420, 520};
  main.center = true;
  main.focus = true;

  return {pill, zones, main};
}

}  // namespace

// The version must parse as a semantic version, or build_app_context fails.
Identity product_identity() {
  return {"Quillo", "0.1.15", "com.quillo.mac", "A floating pill that reads any selected text aloud.", "quillo"};
}

// Compares labels exactly and returns null for an unknown one. The pointer leads into windows, so
// it is valid only while this context lives and that vector is unchanged.
const platform::WindowSpec* AppContext::window(const std::string& label) const {
  for (const auto& spec : windows) {
    if (spec.label == label) return &spec;
  }
  return nullptr;
}

// Needs the plugins section that build_app_context fills: looking up a missing key in a constant
// JSON object is undefined. Just the first endpoint is used.
std::string AppContext::update_endpoint() const { return plugins["updater"]["endpoints"][0].get<std::string>(); }

std::string AppContext::update_pubkey() const { return plugins["updater"]["pubkey"].get<std::string>(); }

Result<AppContext> build_app_context(const AssetTable& assets, const Identity& identity) {
  AppContext context;
  context.identity = identity;
  context.windows = window_specs(identity.product_name);
  context.content_security_policy = deployment::kContentSecurityPolicy;

  // An error returned from here discards the half-filled context, so callers get a complete record
  // or none.
  if (!is_web_address(deployment::kDevServer)) {
    return Error{"development address \"" + std::string(deployment::kDevServer) + "\" is not a web address"};
  }
  context.dev_url = deployment::kDevServer;
  context.dist_dir = deployment::kDistDir;
  context.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                          "icons/icon.png"};

  nlohmann::json updater = nlohmann::json::object();
  // An explicit array keeps this a list although it holds a single address, as update_endpoint
  // indexes into it.
  updater["endpoints"] = nlohmann::json::array({deployment::kUpdateEndpoint});
  updater["pubkey"] = deployment::kUpdatePubkey;
  context.plugins = nlohmann::json::object({{"updater", updater}});

  // The error names both the version text and the parser's reason. The parsed value is used twice,
  // for the context and for the package record.
  Result<SemVer> version = parse_semver(identity.version);
  if (!version) return Error{"version \"" + identity.version + "\": " + version.error()};
  context.version = *version;

  // Grants the permission by window label, so a renamed or added window has to be changed here as
  // well.
  context.capability = {"default", {"main", "pill", "zones"}, {"core:default"}};
  context.package = {identity.product_name, *version, deployment::kAuthors, identity.description,
                     identity.package_name};
  context.default_icon = default_window_icon();
  context.assets = assets;
  return context;
}

}  // namespace quillo::config
