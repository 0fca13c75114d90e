#pragma once
#include "asset_table.h"

namespace quillo {

// The table the build step generated from the built pages.
const config::AssetTable& embedded_asset_table();

}  // namespace quillo
