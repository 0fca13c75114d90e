/*
 * Pins down trimming, validation, repair and shortening of UTF-8, mostly through tables of input
 * and expected output. Malformed bytes appear throughout, because these helpers have to give a
 * defined result for them as well.
 */
#include "unicode_text.h"
#include "utf8.h"

#include <gtest/gtest.h>

namespace quillo::text {
namespace {

TEST(TrimWhiteSpace, RemovesEveryWhiteSpaceCharacterAtBothEnds) {
  // Each White_Space character, as UTF-8, on both sides of a word.
  const char* spaces[] = {"\t", "\n", "\v", "\f", "\r", " ", "\u0085", "\u00A0", "\u1680", "\u2000", "\u2005",
                          "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
  for (const char* space : spaces) {
    // Two spaces in front and one behind make the trimming loop repeat, while the blank inside
    // "key 1" has to survive.
    const std::string padded = std::string(space) + space + "key 1" + space;
    EXPECT_EQ(trim_white_space(padded), "key 1") << padded;
  }
}

TEST(TrimWhiteSpace, KeepsWhatIsNotWhiteSpace) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // The row of white space alone checks that the scan from the end stops where the scan from the
  // start did.
  const Case cases[] = {
      {"", ""},
      {" \t\n ", ""},
      {"\u200Bword\u200B", "\u200Bword\u200B"},  // zero-width space is not White_Space
      {"\uFEFFword", "\uFEFFword"},
      {" caf\u00E9 ", "caf\u00E9"},
      {" \xFF ", "\xFF"},  // invalid bytes stay
      {"a\u3000b", "a\u3000b"},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

TEST(IsValidUtf8, RefusesMalformedSequences) {
  EXPECT_TRUE(is_valid_utf8("plain"));
  EXPECT_TRUE(is_valid_utf8("caf\u00E9 \U0001F600"));
  // In order: a byte that cannot lead, overlong forms of two and three bytes, the surrogate
  // U+D800, the value 0x110000 just past the last code point, and a three-byte sequence that ends
  // after two.
  for (std::string_view bad : {"\xFF", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
    EXPECT_FALSE(is_valid_utf8(bad));
  }
}

TEST(WellFormedUtf8, KeepsValidTextAndReplacesEachBadByte) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"caf\u00E9 \U0001F600", "caf\u00E9 \U0001F600"},
      {"a\xFF" "z", "a\uFFFDz"},
      // A sequence cut short: its lead and the continuation after it are each replaced.
      {"\xE2\x80 \u201D", "\uFFFD\uFFFD \u201D"},
      {"\xED\xA0\xBD", "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(well_formed_utf8(c.in), c.out) << c.in;
    // Checks the repaired text with the validator too, so the two functions must agree on what is
    // well formed.
    EXPECT_TRUE(is_valid_utf8(well_formed_utf8(c.in)));
  }
}

TEST(Shortened, KeepsShortTextsAndCutsLongOnesBetweenCodePoints) {
  struct Case {
    std::string_view in;
    std::size_t max;
    std::string_view out;
  };
  // The limit counts code points, not bytes: "café crème" cut to 5 keeps four characters, the last
  // of them two bytes long, and the ellipsis is the fifth. Text of exactly the limit stays whole.
  const Case cases[] = {
      {"", 3, ""},
      {"abc", 3, "abc"},
      {"abcd", 3, "ab\u2026"},
      {"caf\u00E9 cr\u00E8me", 5, "caf\u00E9\u2026"},
      {"\U0001F600\U0001F600\U0001F600", 2, "\U0001F600\u2026"},
      {"\U0001F600\U0001F600", 2, "\U0001F600\U0001F600"},
  };
  for (const Case& c : cases) EXPECT_EQ(shortened(c.in, c.max), c.out) << c.in;
  EXPECT_EQ(shortened(std::string(10'000'000, 'x'), 2000), std::string(1999, 'x') + "\u2026");
}

}  // namespace
}  // namespace quillo::text
