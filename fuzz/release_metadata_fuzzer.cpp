// The release metadata the update server announces.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "release_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)quillo::updater::parse_release_metadata(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
