#pragma once
// Where the running copy is installed, and the move into /Applications that start-up offers
// when it is not there.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace quillo::updater {

// The path itself or its nearest ancestor whose last component is an ordinary name with the
// extension "app" (after the last dot, which is not the name's first character), as written in
// `executable_path`.
std::optional<std::string> find_app_bundle(std::string_view executable_path);

// True when the bundle's parent directory is /Applications itself, compared by components.
bool directly_in_applications(std::string_view bundle_path);

// "/Applications" joined with the bundle's last component.
std::string applications_destination(std::string_view bundle_path);

// The disk-image volume a launch location lies on: "/Volumes/NAME", or none.
std::optional<std::string> disk_image_volume(std::string_view launch_location);

// The arguments of /bin/sh for handing over to the moved copy: the script waits until `pid` has
// ended, opens `destination` and detaches `volume` when there is one.
std::vector<std::string> hand_over_arguments(int pid, const std::string& destination, const std::string& volume);

enum class InstallStep { Continue, EndProcess };

// Runs before anything else of the application exists. Without a bundle host, or outside a
// bundle, start-up simply continues.
InstallStep check_install_location(platform::Process& process, platform::BundleHost* host,
                                   const std::string& bundle_identifier);

}  // namespace quillo::updater
