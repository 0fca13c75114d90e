/*
 * Builds the error text for an unknown command, with overlong names cut through `text::shortened`.
 */
#include "command_not_found.h"

#include "unicode_text.h"

namespace quillo::platform {

std::string command_not_found(std::string_view name) {
  constexpr std::size_t kQuotedNameChars = 80;
  return "Command " + text::shortened(name, kQuotedNameChars) + " not found";
}

}  // namespace quillo::platform
