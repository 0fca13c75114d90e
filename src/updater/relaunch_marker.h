#pragma once
// "relaunch.json" in the application data directory: left by the automatic restart after an
// update, so that the next start shows the library window only if it was open before.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app.h"

namespace quillo::updater {

// Exactly {"main":true} or {"main":false}, without spaces or a line end.
std::string relaunch_marker_text(bool library_window_open);

// The value of "main" of a JSON object that holds "main" once, as a boolean; none for anything
// else (invalid JSON, no "main", a "main" of another type, text after the document).
std::optional<bool> parse_relaunch_marker(std::string_view text);

// The marker's path; none when the application data directory is unknown.
std::optional<std::filesystem::path> relaunch_path(platform::AppHandle& app);

// Creates the directory as needed and writes the marker whole; failures are ignored.
void write_relaunch_marker(const std::filesystem::path& path, bool library_window_open);

// Reads the marker and deletes it before parsing, so that a marker is used by one start only,
// whatever it holds. None when there is no readable marker or it does not parse.
std::optional<bool> consume_relaunch_marker(const std::filesystem::path& path);

}  // namespace quillo::updater
