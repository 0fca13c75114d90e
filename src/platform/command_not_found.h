#pragma once
// The framework's answer to a call of a name that is no command.
#include <string>
#include <string_view>

namespace quillo::platform {

// "Command NAME not found", with at most 80 characters of the name: a page may send any string
// as a name, and the error travels back to it whole.
std::string command_not_found(std::string_view name);

}  // namespace quillo::platform
