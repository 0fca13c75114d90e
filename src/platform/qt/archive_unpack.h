#pragma once
#include <string>
#include <string_view>

#include "result.h"

namespace quillo::platform::qt {

// Unpacks a gzip-compressed tar into the empty directory `destination`. Only directories,
// regular files, symbolic links and hard links are accepted, and no entry may leave the
// destination: absolute paths, ".." and paths through a link of the archive are refused.
Result<void> unpack_tar_gz(std::string_view archive, const std::string& destination);

}  // namespace quillo::platform::qt
