#include "text_rules.h"

#include <vector>

#include "utf8.h"

namespace quillo::capture {
namespace {

constexpr std::size_t kTitleWords = 8;
constexpr char kEllipsis[] = "\u2026";

bool white_space_at(std::string_view text, std::size_t offset, std::size_t& length) {
  const DecodedChar decoded = decode_utf8_at(text, offset);
  length = decoded.length;
  return decoded.valid && is_white_space(decoded.code_point);
}

// Words as byte ranges of `text`, split at runs of White_Space.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t word_start = std::string_view::npos;
  for (std::size_t offset = 0; offset < text.size();) {
    std::size_t length = 1;
    const bool space = white_space_at(text, offset, length);
    if (space && word_start != std::string_view::npos) {
      words.push_back(text.substr(word_start, offset - word_start));
      word_start = std::string_view::npos;
    } else if (!space && word_start == std::string_view::npos) {
      word_start = offset;
    }
    offset += length;
  }
  if (word_start != std::string_view::npos) words.push_back(text.substr(word_start));
  return words;
}

}  // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t length = 1;
  while (begin < text.size() && white_space_at(text, begin, length)) begin += length;
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last character: at most four bytes, past continuation bytes.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (!white_space_at(text, start, length) || start + length != end) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string title_from_text(std::string_view text) {
  const std::vector<std::string_view> words = words_of(text);
  std::string title;
  for (std::size_t i = 0; i < words.size() && i < kTitleWords; ++i) {
    if (i > 0) title += ' ';
    title += words[i];
  }
  if (words.size() > kTitleWords) title += kEllipsis;
  return title;
}

}  // namespace quillo::capture
