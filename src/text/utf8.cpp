/*
 * Decodes one character at a time, and builds validation and repair on that single step. Even a
 * failed decode reports a length of one, so loops that add the length always move forward and pick
 * up again at the next byte.
 */
#include "utf8.h"

namespace quillo::text {

DecodedChar decode_utf8_at(std::string_view text, std::size_t offset) {
  // Reads without a bounds check: `offset` must be below the text's size, and the length test
  // below protects the later bytes.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t code_point = 0;
  // The lowest value that needs this many bytes; C0 AF decodes to 0x2F, below 0x80, and is refused
  // as overlong.
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code_point = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code_point = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code_point = lead & 0x07, smallest = 0x10000;
  } else {
    return {};
  }
  if (offset + length > text.size()) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    // Each continuation byte adds six bits: for C3 A9, 3 << 6 | 0x29 gives 0xE9.
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not UTF-8.
  if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return {};
  return {code_point, length, true};
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedChar decoded = decode_utf8_at(text, offset);
    if (!decoded.valid) return false;
    offset += decoded.length;
  }
  return true;
}

std::string well_formed_utf8(std::string_view text) {
  std::string result;
  // Only a first estimate, since a bad byte grows to the three bytes of U+FFFD.
  result.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedChar decoded = decode_utf8_at(text, offset);
    if (decoded.valid) {
      result.append(text.substr(offset, decoded.length));
    } else {
      result.append("\uFFFD");
    }
    offset += decoded.length;
  }
  return result;
}

}  // namespace quillo::text
