#pragma once
#include <string>

namespace quillo::platform::qt {

// $XDG_DATA_HOME (or ~/.local/share) joined with the application's identifier.
std::string application_data_directory(const std::string& identifier);

}  // namespace quillo::platform::qt
