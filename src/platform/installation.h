#pragma once
// The installed copy of the application: the directory that holds the running executable.
#include <string>

#include "result.h"

namespace quillo::platform {

class Installation {
 public:
  virtual ~Installation() = default;
  // Replaces the installed directory with the content of the release archive in the file
  // `archive_path` (a gzip-compressed tar whose top level is the directory's content). Either the
  // whole new content is in place afterwards, or, with an error, the old content is left complete.
  virtual Result<void> replace_with_archive(const std::string& archive_path) = 0;
};

}  // namespace quillo::platform
