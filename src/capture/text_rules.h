#pragma once
// How texts handed to the pages are titled.
#include <string>
#include <string_view>

namespace quillo::capture {

// The first eight words joined by single spaces, with "…" right after the eighth when more follow.
std::string title_from_text(std::string_view text);

}  // namespace quillo::capture
