#pragma once
// UTF-8 text helpers shared by the native side.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillo::text {

// True for code points with the Unicode White_Space property.
bool is_white_space(char32_t code_point);

// `text` without White_Space characters at either end. Invalid UTF-8 is left as it is.
std::string_view trim_white_space(std::string_view text);

// `text` when it has at most `max_chars` code points; otherwise its first `max_chars` - 1 code
// points followed by "…". Never cuts inside a UTF-8 sequence.
std::string shortened(std::string_view text, std::size_t max_chars);

}  // namespace quillo::text
