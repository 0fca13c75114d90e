/*
 * Builds tar.gz archives in memory, so that no file has to be kept on disk. make_tar_gz writes the
 * entries in the order given, and libarchive hands the compressed bytes to a callback that appends
 * them to the returned string.
 */
#include "test_archives.h"

#include <archive.h>
#include <archive_entry.h>

namespace quillo::updater::testing {
namespace {

// Reports the whole block as taken; a smaller count would tell libarchive that some of it still
// has to be written.
la_ssize_t append(archive*, void* out, const void* data, std::size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

mode_t file_type(ArchiveEntry::Type type) {
  switch (type) {
    case ArchiveEntry::Type::Directory:
      return AE_IFDIR;
    case ArchiveEntry::Type::Symlink:
      return AE_IFLNK;
    case ArchiveEntry::Type::Fifo:
      return AE_IFIFO;
    // Hard links land here together with files, since a tar entry becomes a hard link through its
    // link target and not through a file type.
    default:
      return AE_IFREG;
  }
}

}  // namespace

std::string make_tar_gz(const std::vector<ArchiveEntry>& entries) {
  std::string out;
  archive* writer = archive_write_new();
  archive_write_add_filter_gzip(writer);
  archive_write_set_format_pax_restricted(writer);
  archive_write_open(writer, &out, nullptr, append, nullptr);
  for (const ArchiveEntry& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.path.c_str());
    archive_entry_set_filetype(entry, file_type(item.type));
    archive_entry_set_perm(entry, item.mode);
    if (item.type == ArchiveEntry::Type::Symlink) archive_entry_set_symlink(entry, item.target.c_str());
    if (item.type == ArchiveEntry::Type::Hardlink) archive_entry_set_hardlink(entry, item.target.c_str());
    // The tar header carries the size, so it has to be set before the header is written.
    if (item.type == ArchiveEntry::Type::File) archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size()));
    archive_write_header(writer, entry);
    if (item.type == ArchiveEntry::Type::File) archive_write_data(writer, item.content.data(), item.content.size());
    archive_entry_free(entry);
  }
  // Closing flushes the last compressed bytes through the callback, so `out` is complete only
  // after this.
  archive_write_close(writer);
  archive_write_free(writer);
  return out;
}

}  // namespace quillo::updater::testing
