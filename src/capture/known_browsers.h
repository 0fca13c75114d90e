#pragma once
// The browsers whose front page address the capture asks for when nothing was copied.
#include <optional>
#include <string_view>

namespace quillo::capture {

// The AppleScript that asks the browser with this bundle identifier for its front page's
// address; none for any identifier outside the table (compared whole and case-sensitively).
std::optional<std::string_view> browser_address_script(std::string_view bundle_identifier);

}  // namespace quillo::capture
