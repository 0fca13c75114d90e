// The saved pill position, as read back from "pill-position.json".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "placement_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)quillo::panels::parse_placement(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
