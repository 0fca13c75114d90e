/*
 * Streams the archive from a libarchive reader to a disk writer, one entry at a time in archive
 * order. Each path is normalised, checked against the symbolic links seen so far and placed under
 * the destination before its header and data are written. The first error ends the run, and
 * entries already written stay on disk.
 */
#include "archive_unpack.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quillo::platform::qt {
namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

// libarchive may have no text to give, and a std::string must not be built from null.
std::string error_of(archive* handle) {
  const char* text = archive_error_string(handle);
  return text != nullptr ? text : "unreadable archive";
}

// The entry's path relative to the destination, without "." parts; none when it would leave it.
std::optional<std::string> contained_path(const char* raw) {
  if (raw == nullptr) return std::nullopt;
  const std::string_view path(raw);
  if (path.starts_with('/')) return std::nullopt;
  std::string out;
  std::size_t start = 0;
  // With `<=`, an empty path or a trailing slash yields one last empty part, which is skipped:
  // "./a//b/" becomes "a/b", and "./" becomes "", the top level.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    // Refused even where the result would stay inside, as in "a/../b".
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    start = end + 1;
  }
  return out;
}

// True when `path` is one of `links` or lies below one of them.
bool through_link(const std::string& path, const std::set<std::string>& links) {
  // Tests whole components: "a/b/c" is looked up as "a", "a/b" and then in full, so a link "a"
  // does not match "ab/c".
  for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    if (links.contains(path.substr(0, slash))) return true;
  }
  return links.contains(path);
}

Result<void> copy_data(archive* reader, archive* writer) {
  const void* block = nullptr;
  std::size_t size = 0;
  la_int64_t offset = 0;
  while (true) {
    // Warnings count as success here; only statuses below ARCHIVE_WARN are failures. The offset is
    // handed on with each block, so gaps in a sparse file keep their place.
    const int status = archive_read_data_block(reader, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return {};
    if (status < ARCHIVE_WARN) return Error{error_of(reader)};
    if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) {
      return Error{error_of(writer)};
    }
  }
}

}  // namespace

Result<void> unpack_tar_gz(const std::string& archive_path, const std::string& destination) {
  Reader reader(archive_read_new(), archive_read_free);
  Writer writer(archive_write_disk_new(), archive_write_free);
  if (!reader || !writer) return Error{"cannot set up the archive reader"};
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  // Without ARCHIVE_EXTRACT_PERM the modes keep their execute bits but lose set-id bits and pass
  // through the umask, as for any file the user creates.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  // The format is recognised only when the first header is read, so both failures carry the same
  // prefix.
  if (archive_read_open_filename(reader.get(), archive_path.c_str(), 1 << 16) != ARCHIVE_OK) {
    return Error{"not a release archive: " + error_of(reader.get())};
  }
  std::set<std::string> links;
  std::size_t entries = 0;
  archive_entry* entry = nullptr;
  while (true) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) return Error{"not a release archive: " + error_of(reader.get())};
    const char* raw = archive_entry_pathname(entry);
    const std::optional<std::string> path = contained_path(raw);
    if (!path || through_link(*path, links)) {
      return Error{std::string("the archive entry \"") + (raw ? raw : "") + "\" lies outside the application"};
    }
    const mode_t type = archive_entry_filetype(entry);
    // A hard link is told by its target, not by its file type, so it passes the type check below.
    const char* target = archive_entry_hardlink(entry);
    if (target == nullptr && type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
      return Error{"the archive entry \"" + *path + "\" is not a file, directory or link"};
    }
    // Not counted either: an archive holding only "./" is reported as empty.
    if (path->empty()) continue;  // the top level itself: the destination exists already
    if (target != nullptr) {
      const std::optional<std::string> inside = contained_path(target);
      if (!inside || inside->empty() || through_link(*inside, links)) {
        return Error{"the archive entry \"" + *path + "\" links outside the application"};
      }
      // The archive names the target relative to its own root; left unchanged, it would be
      // resolved against the working directory.
      archive_entry_set_hardlink(entry, (destination + "/" + *inside).c_str());
    }
    // Recorded for the entries that follow: after a symbolic link "lib", both "lib/x" and a second
    // "lib" are refused.
    if (type == AE_IFLNK) links.insert(*path);
    archive_entry_set_pathname(entry, (destination + "/" + *path).c_str());
    if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) return Error{error_of(writer.get())};
    if (archive_entry_size(entry) > 0) {
      if (Result<void> copied = copy_data(reader.get(), writer.get()); !copied) return copied;
    }
    if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) return Error{error_of(writer.get())};
    ++entries;
  }
  // Directory times and permissions are applied here, after their content was written.
  if (archive_write_close(writer.get()) < ARCHIVE_WARN) return Error{error_of(writer.get())};
  if (entries == 0) return Error{"the release archive is empty"};
  return {};
}

}  // namespace quillo::platform::qt
