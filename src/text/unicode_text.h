#pragma once
// UTF-8 text helpers shared by the native side.
#include <string_view>

namespace quillo::text {

// True for code points with the Unicode White_Space property.
bool is_white_space(char32_t code_point);

// `text` without White_Space characters at either end. Invalid UTF-8 is left as it is.
std::string_view trim_white_space(std::string_view text);

}  // namespace quillo::text
