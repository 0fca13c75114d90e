#pragma once
// How texts handed to the pages are trimmed and titled.
#include <string>
#include <string_view>

namespace quillo::capture {

// Unicode's White_Space property.
bool is_white_space(char32_t code_point);

// `text` without White_Space at either end; bytes that are not UTF-8 count as text.
std::string_view trim_white_space(std::string_view text);

// The first eight words joined by single spaces, with "…" right after the eighth when more follow.
std::string title_from_text(std::string_view text);

}  // namespace quillo::capture
