/*
 * Looks up the fixed AppleScript for a browser by scanning a constant table of identifier and
 * script pairs. The table holds two forms of script: the Safari entries ask for the front
 * document, the others for the active tab of the front window. An identifier that matches no row
 * gives nullopt, so the caller has no script to run.
 */
#include "known_browsers.h"

#include <array>
#include <utility>

namespace quillo::capture {
namespace {

// Whole scripts rather than a template: nothing from outside ever reaches the script text.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kBrowsers{{
    {"com.apple.Safari", R"(tell application id "com.apple.Safari" to get URL of front document)"},
    {"com.apple.SafariTechnologyPreview",
     R"(tell application id "com.apple.SafariTechnologyPreview" to get URL of front document)"},
    {"com.google.Chrome", R"(tell application id "com.google.Chrome" to get URL of active tab of front window)"},
    {"com.google.Chrome.beta",
     R"(tell application id "com.google.Chrome.beta" to get URL of active tab of front window)"},
    {"com.google.Chrome.canary",
     R"(tell application id "com.google.Chrome.canary" to get URL of active tab of front window)"},
    {"com.brave.Browser", R"(tell application id "com.brave.Browser" to get URL of active tab of front window)"},
    {"com.microsoft.edgemac",
     R"(tell application id "com.microsoft.edgemac" to get URL of active tab of front window)"},
    {"com.vivaldi.Vivaldi", R"(tell application id "com.vivaldi.Vivaldi" to get URL of active tab of front window)"},
    {"company.thebrowser.Browser",
     R"(tell application id "company.thebrowser.Browser" to get URL of active tab of front window)"},
}};

}  // namespace

std::optional<std::string_view> browser_address_script(std::string_view bundle_identifier) {
  for (const auto& [identifier, script] : kBrowsers) {
    // Equality rather than a prefix test: "com.google.Chrome" also begins
    // "com.google.Chrome.beta", which needs its own script. The view returned points into a string
    // literal, so it stays valid for the whole run.
    if (identifier == bundle_identifier) return script;
  }
  return std::nullopt;
}

}  // namespace quillo::capture
