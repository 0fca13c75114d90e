/*
 * Reads a selection as text through the given reader, asking for UTF-8 first and falling back to
 * Latin-1, and accepts an answer only in 8-bit format.
 */
#include "x11_selection_text.h"

#include <X11/Xatom.h>

namespace quillo::platform::qt {
namespace {

std::string latin1_to_utf8(const std::string& latin1) {
  std::string utf8;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      // Latin-1 codes equal the Unicode code points, so two bytes are enough: 0xE9 becomes 0xC3
      // 0xA9.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

}  // namespace

std::optional<std::string> read_selection_text(X11SelectionReader& reader, const X11Connection& connection,
                                               Atom selection, std::chrono::milliseconds patience) {
  if (auto utf8 = reader.convert(selection, connection.atom("UTF8_STRING"), patience); utf8 && utf8->format == 8) {
    return utf8->bytes;
  }
  if (auto latin1 = reader.convert(selection, XA_STRING, patience); latin1 && latin1->format == 8) {
    return latin1_to_utf8(latin1->bytes);
  }
  return std::nullopt;
}

}  // namespace quillo::platform::qt
