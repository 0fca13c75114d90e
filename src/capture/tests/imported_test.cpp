/*
 * Feeds reply bodies of the page import through read_imported and decide_import and compares the
 * resulting TextItem or ItemError. One table fixes the rules for single bodies. The other tests
 * attack the reader alone with cut-off, randomly damaged and very deeply nested input. A refused
 * body shows up as an empty optional, which outcome_of turns into the generic failure, so the
 * table can treat refused and accepted bodies alike.
 */
#include "imported.h"

#include <gtest/gtest.h>

#include <random>

#include "item_printers.h"
#include "utf8.h"

namespace quillo::capture {
namespace {

// kGeneric's message ends in these same words, so a match also shows that the caller's hint
// reached the message.
const std::string kHint = "Select the text instead.";
const ItemError kGeneric{ItemErrorCode::Import, "Couldn't read this page. Select the text instead."};

// Joins the two steps under test. A body that cannot be read skips decide_import altogether, and
// the fixed address given here is the source in each expected TextItem.
ItemOutcome outcome_of(std::string_view body) {
  std::optional<Imported> imported = read_imported(body);
  if (!imported) return import_failure(kHint);
  return decide_import(std::move(*imported), "https://example.com/a", kHint);
}

TEST(ImportedReading, BodiesDecideTheOutcome) {
  struct Case {
    const char* name;
    std::string body;
    ItemOutcome expected;
  };
  // Shared by the cases with a missing and a null title: both must derive "a b" from the text
  // while the text keeps its outer spaces.
  const TextItem spaced{"  a b  ", "a b", "https://example.com/a"};
  // A repeated key refuses the body when it is one the reader uses, even if both values are null,
  // but not when it is an ignored one. In the control-character case just the escape byte goes, so
  // "[2J" stays behind as plain text. The 4 MiB error comes back as 299 letters and an ellipsis,
  // 300 characters in all.
  const Case cases[] = {
      {"error and no text", R"({"error":"The page is behind a login."})",
       ItemError{ItemErrorCode::Import, "The page is behind a login."}},
      {"html", "<html><body>Server error</body></html>", kGeneric},
      {"white-space text beside an error", "{\"text\":\" \\n \\r\\n\\t\",\"error\":\"Nothing here\"}",
       ItemError{ItemErrorCode::Import, "Nothing here"}},
      {"white-space text alone", "{\"text\":\"  \\n\\u3000 \"}", kGeneric},
      {"text wins over an error", R"({"text":"Hi there","error":"ignored"})",
       TextItem{"Hi there", "Hi there", "https://example.com/a"}},
      {"text kept untrimmed, title made from it", R"({"text":"  a b  "})", spaced},
      {"null title made from the text", R"({"text":"  a b  ","title":null})", spaced},
      {"empty title kept", R"({"text":"x","title":""})", TextItem{"x", "", "https://example.com/a"}},
      {"given title kept", R"({"title":" T ","text":"x"})", TextItem{"x", " T ", "https://example.com/a"}},
      {"extra keys of any type, even repeated",
       R"({"n":1,"n":[1,{"text":5}],"o":{"error":{}},"text":"x","b":true,"z":null})",
       TextItem{"x", "x", "https://example.com/a"}},
      {"repeated text", R"({"text":"a","text":"b"})", kGeneric},
      {"repeated null error", R"({"error":null,"error":null})", kGeneric},
      {"number as text", R"({"text":5})", kGeneric},
      {"bool as error", R"({"error":false})", kGeneric},
      {"object as title", R"({"text":"x","title":{}})", kGeneric},
      {"array as text", R"({"text":["x"]})", kGeneric},
      {"empty body", "", kGeneric},
      {"white space only", " \n ", kGeneric},
      {"top-level array", R"([{"text":"x"}])", kGeneric},
      {"top-level string", R"("x")", kGeneric},
      {"top-level null", "null", kGeneric},
      {"trailing text", R"({"text":"x"} x)", kGeneric},
      {"second object", R"({"text":"x"}{})", kGeneric},
      {"trailing white space", "{\"text\":\"x\"} \r\n\t", TextItem{"x", "x", "https://example.com/a"}},
      {"empty error, no text", R"({"error":""})", ItemError{ItemErrorCode::Import, ""}},
      // The service's words on one line, without what would disguise them.
      {"error over lines", R"({"error":"Key revoked.\n\nLog in at\r\n  https://x.example"})",
       ItemError{ItemErrorCode::Import, "Key revoked. Log in at https://x.example"}},
      {"error with controls", R"({"error":"a\u0000b\u001b[2Jc\u202Efdp.exe\u202C\u2066d\u2069"})",
       ItemError{ItemErrorCode::Import, "ab[2Jcfdp.exed"}},
      {"error of megabytes", "{\"error\":\"" + std::string(4u << 20, 'e') + "\"}",
       ItemError{ItemErrorCode::Import, std::string(299, 'e') + "\u2026"}},
      {"null text and error", R"({"text":null,"error":null})", kGeneric},
      {"empty object", "{}", kGeneric},
      {"broken UTF-8 in text", "{\"text\":\"a\xFF\"}", kGeneric},
      {"lone surrogate escape", R"({"text":"\ud800"})", kGeneric},
      {"escaped pair decoded", R"({"text":"\ud83d\ude00 \u00e9"})",
       TextItem{"\U0001F600 \u00e9", "\U0001F600 \u00e9", "https://example.com/a"}},
  };
  for (const Case& c : cases) {
    // Names the failing row, which the compared outcomes alone would not identify.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome_of(c.body), c.expected);
  }
}

TEST(ImportedReading, NoProperPrefixOfAnAnswerIsReadable) {
  const std::string body = R"({"title":"T","x":[1,{"y":"z"}],"text":"Some text","error":null})";
  // The whole body has to read first, or the refusals below would prove nothing about the missing
  // end.
  ASSERT_TRUE(read_imported(body));
  // Stops one short of the full size, so the longest prefix lacks just the closing brace. Length 0
  // covers the empty body.
  for (std::size_t length = 0; length < body.size(); ++length) {
    EXPECT_FALSE(read_imported(body.substr(0, length))) << body.substr(0, length);
  }
}

TEST(ImportedReading, MangledBodiesGiveAValidRecordOrNone) {
  const std::string seed = R"({"text":"Caf\u00e9 \ud83d\ude00 ok","title":"T","error":null,"x":[1,2.5e3,{"a":"b"}]})";
  // A fixed seed and plain remainders give the same bodies on each run, so a failure can be
  // repeated.
  std::mt19937 random(4);
  int readable = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string body = seed;
    // Between one and four edits per body: few enough that some bodies stay readable.
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits; ++i) {
      // Needs a body that is not empty, since a remainder by zero is undefined. The check at the
      // end of this loop keeps that true for the next edit.
      const std::size_t at = random() % body.size();
      switch (random() % 3) {
        // Can put in a byte that breaks the UTF-8, which is what the validity check below is
        // after.
        case 0: body[at] = static_cast<char>(random() % 256); break;
        // Removes one to eight bytes; erase stops at the end of the string when fewer are left.
        case 1: body.erase(at, 1 + random() % 8); break;
        // The literal holds 11 characters, mostly JSON punctuation, so the remainder never picks
        // its closing null.
        default: body.insert(at, 1, "{}[]\",:\\ u0"[random() % 11]); break;
      }
      if (body.empty()) body = "{";
    }
    std::optional<Imported> imported = read_imported(body);
    if (!imported) continue;
    ++readable;
    // Absent fields are fine; a field that is present must be valid UTF-8 however the body was
    // damaged.
    for (const auto* field : {&imported->text, &imported->title, &imported->error}) {
      if (*field) {
        EXPECT_TRUE(text::is_valid_utf8(**field)) << body;
      }
    }
  }
  // Some mangled bodies (inside the ignored array, say) still read; the rest are refused.
  EXPECT_GT(readable, 0);
  // Together with the lower bound this shows that the rounds reached both results, so the loop was
  // not checking nothing.
  EXPECT_LT(readable, 3000);
}

// The 200000 open brackets would risk exhausting the stack of a reader that recursed once per
// level. Reading "ok" afterwards shows that the ignored value was skipped to its exact end.
TEST(ImportedReading, DeepNestingInAnIgnoredKeyIsNoProblem) {
  const std::string deep = R"({"x":)" + std::string(200000, '[') + std::string(200000, ']') + R"(,"text":"ok"})";
  ASSERT_TRUE(read_imported(deep));
  EXPECT_EQ(read_imported(deep)->text, "ok");
}

}  // namespace
}  // namespace quillo::capture
