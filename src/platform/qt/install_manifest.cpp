#include "install_manifest.h"

#include <filesystem>
#include <set>
#include <sstream>

#include "stored_file.h"

namespace quillo::platform::qt {
namespace {

namespace fs = std::filesystem;

// A release of a few hundred files lists a few dozen KiB.
constexpr std::size_t kManifestLimit = 4u << 20;

// The listed paths, and the directories that hold them.
struct Listing {
  std::set<std::string> paths;
  std::set<std::string> parents;
};

Listing parse_listing(const std::string& text) {
  Listing listing;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const fs::path path = fs::path(line).lexically_normal();
    listing.paths.insert(path.generic_string());
    for (fs::path parent = path.parent_path(); !parent.empty(); parent = parent.parent_path()) {
      listing.parents.insert(parent.generic_string());
    }
  }
  return listing;
}

}  // namespace

std::string install_manifest_name(const std::string& executable_name) { return executable_name + ".manifest"; }

Result<void> check_own_folder(const std::string& folder, const std::string& executable_name) {
  const std::string manifest = install_manifest_name(executable_name);
  const std::optional<std::string> text = read_stored_file(fs::path(folder) / manifest, kManifestLimit);
  if (!text) return Error{"no " + manifest + " marks " + folder + " as the application's own folder"};
  const Listing listing = parse_listing(*text);
  std::error_code error;
  // Links are listed like files and never followed: what they point to is not in the folder.
  for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().lexically_relative(folder).generic_string();
    if (name == manifest || listing.paths.count(name) != 0) continue;
    if (entry->is_directory(error) && !entry->is_symlink(error) && listing.parents.count(name) != 0) continue;
    return Error{folder + " holds " + name + ", which " + manifest + " does not list"};
  }
  if (error) return Error{"reading " + folder + ": " + error.message()};
  return {};
}

}  // namespace quillo::platform::qt
