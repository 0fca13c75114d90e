#include "temporary_folder.h"

#include <stdlib.h>

namespace quillo::platform {

std::optional<TemporaryFolder> TemporaryFolder::create(const std::string& prefix) {
  std::error_code error;
  const std::filesystem::path parent = std::filesystem::temp_directory_path(error);
  if (error) return std::nullopt;
  // mkdtemp makes the folder with mode 0700 under a name nobody could have chosen beforehand.
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return TemporaryFolder(std::filesystem::path(pattern));
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace quillo::platform
