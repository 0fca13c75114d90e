#pragma once
// Gzip-compressed tar archives of any content, well-formed or hostile, made with libarchive.
#include <string>
#include <vector>

namespace quillo::updater::testing {

struct ArchiveEntry {
  enum class Type { File, Directory, Symlink, Hardlink, Fifo };
  std::string path;
  std::string content;  // files
  Type type = Type::File;
  int mode = 0644;
  std::string target;  // links
};

std::string make_tar_gz(const std::vector<ArchiveEntry>& entries);

}  // namespace quillo::updater::testing
