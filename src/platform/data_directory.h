#pragma once
// The application's own data directory.
#include <string>

#include "result.h"

namespace quillo::platform {

class DataDirectory {
 public:
  virtual ~DataDirectory() = default;
  // The directory's path (it may not exist yet); an error when the home directory is unknown.
  virtual Result<std::string> app_data_dir() = 0;
};

}  // namespace quillo::platform
