/*
 * Carries one boolean from a process to its successor through a small JSON file. The writer
 * produces one of two fixed texts, while the reader accepts any JSON object with a single boolean
 * "main" and turns everything else into "none", so a damaged marker never raises an error.
 */
#include "relaunch_marker.h"

#include <nlohmann/json.hpp>

#include "stored_file.h"

namespace quillo::updater {

namespace fs = std::filesystem;
using nlohmann::json;

std::string relaunch_marker_text(bool library_window_open) {
  return library_window_open ? R"({"main":true})" : R"({"main":false})";
}

std::optional<bool> parse_relaunch_marker(std::string_view text) {
  // The JSON reader keeps the last of repeated members; counting them here refuses a marker
  // that says two things.
  int main_members = 0;
  // Members of the outer object are reported at depth 1, so {"main":true,"main":false} counts 2
  // and is refused, while the inner key of {"a":{"main":true}} is not counted. Returning true
  // keeps every parsed value.
  const json::parser_callback_t count_main = [&main_members](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == 1 && parsed == "main") ++main_members;
    return true;
  };
  const json document = json::parse(text, count_main, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object() || main_members != 1) return std::nullopt;
  // at() cannot throw here, because exactly one top-level "main" was counted.
  const json& main = document.at("main");
  if (!main.is_boolean()) return std::nullopt;
  return main.get<bool>();
}

std::optional<fs::path> relaunch_path(platform::AppHandle& app) {
  Result<std::string> directory = app.services().data_directory.app_data_dir();
  if (!directory) return std::nullopt;
  return fs::path(*directory) / "relaunch.json";
}

void write_relaunch_marker(const fs::path& path, bool library_window_open) {
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  platform::write_stored_file(path, relaunch_marker_text(library_window_open));
}

std::optional<bool> consume_relaunch_marker(const fs::path& path) {
  const std::optional<std::string> text = platform::read_stored_file(path);
  if (!text) return std::nullopt;
  std::error_code ignored;
  fs::remove(path, ignored);
  return parse_relaunch_marker(*text);
}

}  // namespace quillo::updater
