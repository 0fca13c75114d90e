/*
 * Turns arbitrary bytes into bounded single-line text in two ways: one drops what cannot be shown,
 * the other spells it out. Both walk the input one decoded character at a time, build the cleaned
 * text while counting its characters, and leave the final cut to `shortened`. They read until the
 * count passes the limit, because `shortened` adds the ellipsis only when it sees more than
 * `max_chars`.
 */
#include "display_text.h"

#include <cstdio>

#include "unicode_text.h"
#include "utf8.h"

namespace quillo::text {
namespace {

std::string escape_of(char32_t c, bool invalid_byte) {
  switch (c) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      break;
  }
  char buffer[16];
  // A raw byte and a code point below 0x100 both get two digits, so U+0085 and the stray byte 0x85
  // read the same, "\x85".
  std::snprintf(buffer, sizeof buffer, invalid_byte || c < 0x100 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(c));
  return buffer;
}

}  // namespace

bool is_hidden_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string one_line_message(std::string_view text, std::size_t max_chars) {
  std::string flat;
  std::size_t chars = 0;
  bool pending_space = false;
  // Stops early: a message of megabytes costs no more than its first `max_chars` characters.
  for (std::size_t offset = 0; offset < text.size() && chars <= max_chars;) {
    const DecodedChar decoded = decode_utf8_at(text, offset);
    const std::string_view bytes = decoded.valid ? text.substr(offset, decoded.length) : "\uFFFD";
    offset += decoded.length;
    const char32_t c = decoded.valid ? decoded.code_point : U'\uFFFD';
    // Tested before the hidden controls, since tab, newline and U+0085 are both: the other order
    // would join the words around them.
    if (is_white_space(c)) {
      // The space is written only when a visible character follows, so leading and trailing runs
      // leave nothing behind.
      pending_space = !flat.empty();
      continue;
    }
    if (is_hidden_control(c)) continue;
    if (pending_space) {
      flat += ' ';
      ++chars;
      pending_space = false;
    }
    flat.append(bytes);
    ++chars;
  }
  return shortened(flat, max_chars);
}

std::string escaped_log_line(std::string_view text, std::size_t max_chars) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t offset = 0; offset < text.size() && chars <= max_chars;) {
    const DecodedChar decoded = decode_utf8_at(text, offset);
    if (!decoded.valid) {
      const std::string escape = escape_of(static_cast<unsigned char>(text[offset]), true);
      out += escape;
      // Escapes are pure ASCII, so their byte count is also their character count.
      chars += escape.size();
    } else if (decoded.code_point == '\\') {
      out += "\\\\";
      chars += 2;
    } else if (is_hidden_control(decoded.code_point)) {
      const std::string escape = escape_of(decoded.code_point, false);
      out += escape;
      chars += escape.size();
    } else {
      out.append(text.substr(offset, decoded.length));
      ++chars;
    }
    offset += decoded.length;
  }
  return shortened(out, max_chars);
}

}  // namespace quillo::text
