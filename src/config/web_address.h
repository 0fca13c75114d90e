#pragma once
#include <string_view>

namespace quillo::config {

// True for "http://host[:port][/path]" and "https://…" with a non-empty host.
bool is_web_address(std::string_view text);

}  // namespace quillo::config
