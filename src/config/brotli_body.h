#pragma once
#include <string>

#include "asset_table.h"
#include "result.h"

namespace quillo::config {

// Decodes one stored body; its decompressed size is known from the table.
Result<std::string> decompress_body(const AssetEntry& entry);

}  // namespace quillo::config
