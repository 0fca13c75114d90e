#pragma once
#include "asset_table.h"
#include "platform.h"

namespace quillo::shell {

// The whole life of the process: configuration, install location, shortcut, facilities,
// handlers, build and the event loop. Returns only when the process should end with status 0
// without running (the install-location step handed over); every other end goes through
// `exit_process`.
void app_main(platform::Platform& platform, const config::AssetTable& assets);

}  // namespace quillo::shell
