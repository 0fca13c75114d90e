/*
 * Runs both cleaners over tables of input and expected output, then over inputs of several
 * megabytes. The limits, 30 and 100 for the tables, decide which rows are cut.
 */
#include "display_text.h"

#include <gtest/gtest.h>

namespace quillo::text {
namespace {

TEST(OneLineMessage, KeepsOneLineOfVisibleTextWithinTheBound) {
  struct Case {
    // A std::string with an explicit length, because a plain literal would end at the NUL that
    // some rows contain.
    std::string in;
    std::string out;
  };
  // The rows of 30 and 31 letters sit on either side of the limit. Those with 31 newlines or 40
  // controls before an "a" show that dropped characters do not use it up.
  const Case cases[] = {
      {"Upstream timed out", "Upstream timed out"},
      {"", ""},
      {"  line one\n\nline two\r\n\tthree  ", "line one line two three"},
      {"a\u2028b\u2029c\u0085d", "a b c d"},
      {std::string("key\0revoked", 11), "keyrevoked"},
      {"\x1b[31mred\x1b[0m\a", "[31mred[0m"},
      {"\u202Egnp.exe\u202C \u2066x\u2069 \u200Fy\u200E \u061Cz \u0080\u009F", "gnp.exe x y z"},
      {"caf\u00E9 \U0001F511 \u05E9\u05DC\u05D5\u05DD", "caf\u00E9 \U0001F511 \u05E9\u05DC\u05D5\u05DD"},
      {"bad \xFF byte", "bad \uFFFD byte"},
      {std::string(30, 'a'), std::string(30, 'a')},
      {std::string(31, 'a'), std::string(29, 'a') + "\u2026"},
      {std::string(31, '\n') + "a", "a"},
      {std::string(40, '\x01') + "a", "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(one_line_message(c.in, 30), c.out) << c.in;
}

TEST(OneLineMessage, AMessageOfMegabytesBecomesItsFirstCharacters) {
  // The newlines are skipped without being counted, so the result starts at the first x and holds
  // 299 of them plus the ellipsis.
  const std::string huge = std::string(4u << 20, '\n') + std::string(4u << 20, 'x');
  EXPECT_EQ(one_line_message(huge, 300), std::string(299, 'x') + "\u2026");
}

TEST(EscapedLogLine, WritesControlsAsEscapesAndBoundsTheLine) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"speak: 120 chars", "speak: 120 chars"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"one\ntwo\r\tthree", "one\\ntwo\\r\\tthree"},
      {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
      {"\u202Eevil\u2066", "\\u202eevil\\u2066"},
      {"back\\slash", "back\\\\slash"},
      {"bad \xFF", "bad \\xff"},
      {"caf\u00E9", "caf\u00E9"},
  };
  for (const Case& c : cases) EXPECT_EQ(escaped_log_line(c.in, 100), c.out) << c.in;
  // Three escapes make exactly 12 characters, so a fourth is read before the loop stops; the cut
  // then keeps 11 characters and may fall inside an escape.
  EXPECT_EQ(escaped_log_line(std::string(20u << 20, '\0'), 12), "\\x00\\x00\\x0\u2026");
  EXPECT_EQ(escaped_log_line(std::string(12, 'a'), 12), std::string(12, 'a'));
}

}  // namespace
}  // namespace quillo::text
