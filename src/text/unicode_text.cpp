/*
 * Classifies, trims and shortens text by code point, relying on `decode_utf8_at` to step through
 * it. A malformed byte counts as one character and is never white space, so it stops trimming and
 * uses up one place when shortening.
 */
#include "unicode_text.h"

#include "utf8.h"

namespace quillo::text {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

bool white_space_at(std::string_view text, std::size_t offset, std::size_t& length) {
  const DecodedChar decoded = decode_utf8_at(text, offset);
  length = decoded.length;
  return decoded.valid && is_white_space(decoded.code_point);
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t length = 1;
  while (begin < text.size() && white_space_at(text, begin, length)) begin += length;
  // The result is a view into `text`, so the caller has to keep that storage alive. For white
  // space alone `begin` is already at the end and the view is empty.
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last character: at most four bytes, past continuation bytes.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    // The decoded character must end exactly at `end`. For E2 80 83 80 the step back reaches E2,
    // whose sequence takes only three bytes, so the stray last byte is kept.
    if (!white_space_at(text, start, length) || start + length != end) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string shortened(std::string_view text, std::size_t max_chars) {
  std::size_t offset = 0;
  std::size_t kept_end = 0;  // where the text is cut when it turns out too long
  for (std::size_t chars = 0; offset < text.size(); ++chars) {
    // For "abcd" and 3, the cut is noted at offset 2 and used once a fourth character is found,
    // giving "ab…". With a limit of 0 it stays at 0, and non-empty text becomes the ellipsis
    // alone.
    if (chars + 1 == max_chars) kept_end = offset;
    if (chars == max_chars) return std::string(text.substr(0, kept_end)) + "\u2026";
    offset += decode_utf8_at(text, offset).length;
  }
  return std::string(text);
}

}  // namespace quillo::text
