// The relaunch marker, as read back from "relaunch.json".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "relaunch_marker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)quillo::updater::parse_relaunch_marker(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
