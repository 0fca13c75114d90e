/*
 * Answers questions about install paths by working on their text alone: nothing here touches the
 * disk, follows links or resolves "..". The bundle is found by climbing from the executable, and
 * its path can then be tested against /Applications or given a destination there. The last
 * function builds the shell command that finishes a move after this process has ended.
 */
#include "install_location.h"

namespace quillo::updater {
namespace {

// The path's components without empty and "." ones; a leading "/" is its own component.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  if (path.starts_with('/')) parts.push_back("/");
  std::size_t start = 0;
  // Runs up to and including the end of the path, so the last component is taken without a slash
  // after it; empty pieces are dropped below.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

bool has_app_extension(std::string_view name) {
  if (name == "..") return false;
  const std::size_t dot = name.rfind('.');
  // "Quillo.app" passes, while ".app" is refused because its only dot comes first.
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "app";
}

}  // namespace

std::optional<std::string> find_app_bundle(std::string_view executable_path) {
  std::string_view path = executable_path;
  while (!path.empty()) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (has_app_extension(name)) return std::string(path);
    if (slash == std::string_view::npos || path == "/") break;
    // Keeps the "/" when the parent is the root, so that the next pass stops there instead of
    // going on with an empty path.
    path = path.substr(0, slash == 0 ? 1 : slash);
  }
  return std::nullopt;
}

bool directly_in_applications(std::string_view bundle_path) {
  std::vector<std::string_view> parts = components(bundle_path);
  if (parts.empty()) return false;
  parts.pop_back();
  // "/Applications/./Q.app/" matches, while "/Applications/Tools/Q.app" leaves a third component
  // and does not.
  return parts == std::vector<std::string_view>{"/", "Applications"};
}

std::string applications_destination(std::string_view bundle_path) {
  const std::vector<std::string_view> parts = components(bundle_path);
  return "/Applications/" + std::string(parts.empty() ? std::string_view() : parts.back());
}

std::optional<std::string> disk_image_volume(std::string_view launch_location) {
  const std::vector<std::string_view> parts = components(launch_location);
  // "/Volumes/Disk/Q.app" gives "/Volumes/Disk"; "/Volumes" alone has only two components and
  // names no volume.
  if (parts.size() < 3 || parts[0] != "/" || parts[1] != "Volumes") return std::nullopt;
  return "/Volumes/" + std::string(parts[2]);
}

std::vector<std::string> hand_over_arguments(int pid, const std::string& destination, const std::string& volume) {
  // `kill -0` sends no signal and only tests whether the process exists. The volume is detached
  // last, once the old copy has ended and no longer runs from it.
  static const std::string script =
      "while /bin/kill -0 \"$1\" 2>/dev/null; do /bin/sleep 0.1; done\n"
      "/usr/bin/open \"$2\"\n"
      "[ -n \"$3\" ] && /usr/bin/hdiutil detach \"$3\" -quiet";
  // "sh" fills $0, so the values become $1 to $3. Passed as arguments rather than pasted into the
  // script, paths with spaces or quotes stay whole.
  return {"-c", script, "sh", std::to_string(pid), destination, volume};
}

}  // namespace quillo::updater
