#include "install_location.h"

namespace quillo::updater {

std::optional<std::string> find_app_bundle(std::string_view executable_path) {
  std::size_t end = executable_path.size();
  while (end > 0) {
    const std::size_t slash = executable_path.rfind('/', end - 1);
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view component = executable_path.substr(start, end - start);
    if (component.size() > 4 && component.ends_with(".app")) return std::string(executable_path.substr(0, end));
    if (slash == std::string_view::npos) break;
    end = slash;
  }
  return std::nullopt;
}

InstallStep check_install_location(platform::Process& process) {
  // Only a copy inside an application bundle has anywhere to move to.
  if (!find_app_bundle(process.executable_path())) return InstallStep::Continue;
  return InstallStep::Continue;
}

}  // namespace quillo::updater
