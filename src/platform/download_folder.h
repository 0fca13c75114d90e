#pragma once
// The user's folder for downloaded files.
#include <string>

#include "result.h"

namespace quillo::platform {

enum class FileClaim { Claimed, Taken };

class DownloadFolder {
 public:
  virtual ~DownloadFolder() = default;
  // The folder's path, which may not exist yet.
  virtual Result<std::string> path() = 0;
  // Creates the folder and its missing parents; succeeds when it exists already.
  virtual Result<void> create(const std::string& folder) = 0;
  // Creates an empty file at `path` in one step unless anything is there already: two
  // downloads under way at once can then never be given the same name.
  virtual Result<FileClaim> claim_file(const std::string& path) = 0;
  // Removes a claimed file that is still empty, so a failed download leaves nothing behind.
  virtual void release_empty_file(const std::string& path) = 0;
};

}  // namespace quillo::platform
