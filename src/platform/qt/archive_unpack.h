#pragma once
#include <string>

#include "result.h"

namespace quillo::platform::qt {

// Unpacks the gzip-compressed tar in the file `archive_path`, piece by piece, into the empty
// directory `destination`. Only directories,
// regular files, symbolic links and hard links are accepted, and no entry may leave the
// destination: absolute paths, ".." and paths through a link of the archive are refused.
Result<void> unpack_tar_gz(const std::string& archive_path, const std::string& destination);

}  // namespace quillo::platform::qt
