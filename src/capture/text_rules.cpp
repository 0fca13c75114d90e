/*
 * Makes a title by splitting the text into words at Unicode white space and joining the first few
 * with plain spaces. The split decodes one character at a time, so it never cuts inside a valid
 * multi-byte character.
 */
#include "text_rules.h"

#include <vector>

#include "unicode_text.h"
#include "utf8.h"

namespace quillo::capture {
namespace {

using text::decode_utf8_at;
using text::DecodedChar;
using text::is_white_space;

constexpr std::size_t kTitleWords = 8;
constexpr char kEllipsis[] = "\u2026";

// Also reports through length how far the caller must advance, whether or not the character is a
// space. Bytes that do not decode count as part of a word.
bool white_space_at(std::string_view text, std::size_t offset, std::size_t& length) {
  const DecodedChar decoded = decode_utf8_at(text, offset);
  length = decoded.length;
  return decoded.valid && is_white_space(decoded.code_point);
}

// Words as byte ranges of `text`, split at runs of White_Space.
std::vector<std::string_view> words_of(std::string_view text) {
  // The views point into text and are valid only as long as its characters are.
  std::vector<std::string_view> words;
  std::size_t word_start = std::string_view::npos;
  for (std::size_t offset = 0; offset < text.size();) {
    std::size_t length = 1;
    const bool space = white_space_at(text, offset, length);
    // Acts just where space and word meet. In "a  b" the word from 0 is stored at offset 1, the
    // second space does nothing, and a new word starts at 3.
    if (space && word_start != std::string_view::npos) {
      words.push_back(text.substr(word_start, offset - word_start));
      word_start = std::string_view::npos;
    } else if (!space && word_start == std::string_view::npos) {
      word_start = offset;
    }
    offset += length;
  }
  // A word that runs to the end of the text has no space after it to close it.
  if (word_start != std::string_view::npos) words.push_back(text.substr(word_start));
  return words;
}

}  // namespace

std::string title_from_text(std::string_view text) {
  const std::vector<std::string_view> words = words_of(text);
  std::string title;
  for (std::size_t i = 0; i < words.size() && i < kTitleWords; ++i) {
    if (i > 0) title += ' ';
    title += words[i];
  }
  // All words were collected, not just eight, so that this can tell whether any were left out.
  if (words.size() > kTitleWords) title += kEllipsis;
  return title;
}

}  // namespace quillo::capture
