/*
 * Supplies the data directory lookup and assembles the desktop services into one bundle.
 */
#include "qt_services.h"

#include "data_directory.h"

namespace quillo::platform::qt {

Result<std::string> XdgDataDirectory::app_data_dir() {
  std::optional<std::string> path = find_application_data_directory(identifier_);
  if (!path) return Error{"neither XDG_DATA_HOME nor HOME is set"};
  return *path;
}

// The null entry is the panel facility, which stays absent until enable_panels() is called.
QtServices::QtServices(Process& process, std::string identifier)
    : data_directory_(std::move(identifier)),
      services_{process, nullptr, screens_, pointer_, menus_, activation_, data_directory_, downloads_, browser_} {}

}  // namespace quillo::platform::qt
