/*
 * Works the path out from environment variables alone; nothing here creates the directory or
 * checks that it exists.
 */
#include "data_directory.h"

#include <cstdlib>

namespace quillo::platform::qt {

std::string application_data_directory(const std::string& identifier) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is passed over, as the XDG specification asks: "data" falls through to HOME.
  if (xdg != nullptr && *xdg == '/') return std::string(xdg) + "/" + identifier;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/share/" + identifier;
}

std::optional<std::string> find_application_data_directory(const std::string& identifier) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // Without this test, an empty HOME would give "/.local/share/<identifier>", at the file system's
  // root.
  if ((xdg == nullptr || *xdg != '/') && (home == nullptr || *home == '\0')) return std::nullopt;
  return application_data_directory(identifier);
}

}  // namespace quillo::platform::qt
