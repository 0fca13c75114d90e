/*
 * Splits the text at each "+". Every part but the last must name a modifier, which is folded into
 * a bit mask, and the last must be a single letter or digit, stored in upper case. The first part
 * that does not fit ends the parse with an error.
 */
#include "shortcut.h"

#include <cctype>

namespace quillo::platform {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Zero stands for an unknown name, which works because each modifier is a non-zero bit.
std::uint8_t modifier_named(const std::string& name) {
  if (name == "shift") return kShift;
  if (name == "ctrl" || name == "control") return kControl;
  if (name == "alt" || name == "option") return kOption;
  if (name == "cmd" || name == "command" || name == "super" || name == "meta") return kCommand;
  return 0;
}

}  // namespace

Result<Shortcut> parse_shortcut(std::string_view text) {
  Shortcut shortcut;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    const std::string part = lower(text.substr(start, plus == std::string_view::npos ? text.npos : plus - start));
    const bool last = plus == std::string_view::npos;
    // Catches an empty text, "alt+" and "alt++t" alike.
    if (part.empty()) return Error{"empty part in shortcut \"" + std::string(text) + "\""};
    if (!last) {
      const std::uint8_t modifier = modifier_named(part);
      if (modifier == 0) return Error{"unknown modifier \"" + part + "\""};
      // A repeated modifier sets the same bit again, so "alt+option+t" equals "alt+t".
      shortcut.modifiers |= modifier;
      start = plus + 1;
      continue;
    }
    if (part.size() != 1 || !std::isalnum(static_cast<unsigned char>(part[0]))) {
      return Error{"unknown key \"" + part + "\""};
    }
    shortcut.key = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
    return shortcut;
  }
}

}  // namespace quillo::platform
