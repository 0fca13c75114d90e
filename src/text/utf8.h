#pragma once
// UTF-8 decoding that tolerates broken input: the clipboard and child processes hand over bytes
// that nobody has validated.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillo::text {

// One decoded code point and the number of bytes it took; `valid` is false for a byte that does
// not start a well-formed sequence, which then counts as one byte.
struct DecodedChar {
  char32_t code_point = 0;
  std::size_t length = 1;
  bool valid = false;
};

DecodedChar decode_utf8_at(std::string_view text, std::size_t offset);

bool is_valid_utf8(std::string_view text);

// `text` with every byte that does not start a well-formed sequence replaced by U+FFFD: what a
// JSON writer or a dialog can take whatever the bytes were.
std::string well_formed_utf8(std::string_view text);

}  // namespace quillo::text
