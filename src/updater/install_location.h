#pragma once
// Where the running copy is installed, and whether start-up may go on from there.
#include <optional>
#include <string>
#include <string_view>

#include "platform.h"

namespace quillo::updater {

// The enclosing ".app" bundle of an executable path, if any.
std::optional<std::string> find_app_bundle(std::string_view executable_path);

enum class InstallStep { Continue, EndProcess };

// Runs before anything else of the application exists.
InstallStep check_install_location(platform::Process& process);

}  // namespace quillo::updater
