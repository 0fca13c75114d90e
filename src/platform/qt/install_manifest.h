#pragma once
// What makes a folder the application's own: a manifest, written at install and carried by
// every release archive, that lists everything in the folder. The updater replaces a folder
// whole, so it must never take one that also holds other programs' files (a shared bin folder)
// or a build tree.
#include <string>

#include "result.h"

namespace quillo::platform::qt {

// "<executable name>.manifest" at the folder's top level: UTF-8 text, one path per line,
// relative to the folder and separated by "/". It lists every file, link and directory in the
// folder except itself; a directory may also be left to the paths listed beneath it.
std::string install_manifest_name(const std::string& executable_name);

// Nothing when `folder` holds a readable manifest and nothing it does not list; otherwise an
// error that names what is missing or which entry is foreign.
Result<void> check_own_folder(const std::string& folder, const std::string& executable_name);

}  // namespace quillo::platform::qt
