// The body of the import service's answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "imported.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)quillo::capture::read_imported(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
