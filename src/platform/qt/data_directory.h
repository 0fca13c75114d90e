#pragma once
#include <optional>
#include <string>

namespace quillo::platform::qt {

// $XDG_DATA_HOME (or ~/.local/share) joined with the application's identifier.
std::string application_data_directory(const std::string& identifier);
// The same, or nothing when neither XDG_DATA_HOME nor HOME says where the user's data lives.
std::optional<std::string> find_application_data_directory(const std::string& identifier);

}  // namespace quillo::platform::qt
