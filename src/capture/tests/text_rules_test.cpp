/*
 * Checks trimming and title making against the full set of Unicode white space, characters that
 * merely resemble it, and bytes that are not valid UTF-8. Both functions must agree on what a
 * space is, so the first two tests run the same characters through each.
 */
#include "text_rules.h"
#include "unicode_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillo::capture {
namespace {

// Every character with Unicode's White_Space property, as UTF-8.
const std::vector<std::string> kWhiteSpace = {
    "\t", "\n", "\v", "\f", "\r", " ", "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002",
    "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029",
    "\u202F", "\u205F", "\u3000"};

// Doubled characters at the ends and between words show that whole runs are handled. Trimming
// keeps the inner separator as it was, while a title replaces it with one plain space.
TEST(TextRules, EveryWhiteSpaceCharacterIsTrimmedAndSeparatesWords) {
  for (const std::string& space : kWhiteSpace) {
    SCOPED_TRACE(testing::PrintToString(space));
    EXPECT_EQ(text::trim_white_space(space + space + "a" + space + "b" + space), "a" + space + "b");
    EXPECT_EQ(title_from_text(space + "one" + space + space + "two" + space), "one two");
  }
}

TEST(TextRules, LookAlikesOfWhiteSpaceStay) {
  // Zero-width space, word joiner, byte-order mark and Mongolian vowel separator are not White_Space.
  for (const std::string other : {"\u200B", "\u2060", "\uFEFF", "\u180E", "x"}) {
    SCOPED_TRACE(testing::PrintToString(other));
    // The plain spaces around the look-alike go and the look-alike stays, even though it is then
    // the whole text.
    EXPECT_EQ(text::trim_white_space(" " + other + " "), other);
    EXPECT_EQ(title_from_text("a" + other + "b"), "a" + other + "b");
  }
}

TEST(TextRules, TrimmingLeavesBrokenBytesAsText) {
  // Bytes that do not decode count as text, so they stop the trimming and are neither removed nor
  // replaced.
  EXPECT_EQ(text::trim_white_space(" \xFF\xFE "), "\xFF\xFE");
  EXPECT_EQ(text::trim_white_space("\xC2 "), "\xC2");  // a lead byte before a space is not U+00A0
  EXPECT_EQ(text::trim_white_space("\u3000\xE3\x80"), "\xE3\x80");  // a cut-off U+3000 is not space
  EXPECT_EQ(text::trim_white_space(" \u00e9\u3000"), "\u00e9");
}

TEST(TextRules, TitleTakesEightWordsAndMarksMore) {
  struct Case {
    const char* text;
    const char* title;
  };
  // Exactly eight words get no ellipsis and nine do. The ten-word case mixes tabs, line breaks and
  // repeated spaces, which must not add to the count. Text of white space alone gives an empty
  // title.
  const Case cases[] = {
      {"", ""},
      {" \n\t\u3000 ", ""},
      {"one", "one"},
      {"one two three four five six seven eight", "one two three four five six seven eight"},
      {"one two three four five six seven eight nine", "one two three four five six seven eight\u2026"},
      {"  one\ttwo\n\nthree four  five six seven eight   nine ten  ",
       "one two three four five six seven eight\u2026"},
      {"caf\u00e9 \u00fcber na\u00efve", "caf\u00e9 \u00fcber na\u00efve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(title_from_text(c.text), c.title);
  }
}

}  // namespace
}  // namespace quillo::capture
