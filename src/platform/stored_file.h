#pragma once
// The small files the application keeps in its data directory. Their paths can hold anything a
// user or another program left there (a directory, a pipe, a link to a device), so they are read
// and written only as regular files, never waiting on an open and never beyond a bound.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillo::platform {

// Far above any file the application writes (a few dozen bytes) and far below any harm.
inline constexpr std::size_t kStoredFileLimit = 64 * 1024;

// The whole content of a regular file (links followed) of at most `max_bytes`; none for a missing
// file, any other kind of file, a longer one, or a read error.
std::optional<std::string> read_stored_file(const std::filesystem::path& path,
                                            std::size_t max_bytes = kStoredFileLimit);

// Creates or replaces the regular file at `path` (or behind the link there) with `content`, whole
// or not at all. False, with nothing written, when the path holds another kind of file or the
// write fails.
bool write_stored_file(const std::filesystem::path& path, std::string_view content);

}  // namespace quillo::platform
