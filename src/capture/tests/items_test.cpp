/*
 * Pins the exact JSON text of items and errors, and the scripts that ask a browser for its
 * address. The JSON is compared as strings instead of parsed values, so key order, spacing and
 * escaping count too.
 */
#include "items.h"

#include <gtest/gtest.h>

#include "known_browsers.h"

namespace quillo::capture {
namespace {

TEST(Items, TextItemJsonIsCompactInKeyOrderWithNullSource) {
  EXPECT_EQ(item_to_json({"He said \"hi\"\n\ttoday \u2014 ok", "He said", std::nullopt}),
            R"({"text":"He said \"hi\"\n\ttoday )"
            "\u2014"
            R"( ok","title":"He said","source":null})");
  EXPECT_EQ(item_to_json({"a\\b\x01", "", "https://example.com/a?b=\"c\""}),
            R"({"text":"a\\b\u0001","title":"","source":"https://example.com/a?b=\"c\""})");
}

// The JSON library's dump throws on invalid UTF-8 by default. Here each stray 0xFF must instead
// become EF BF BD, the replacement character U+FFFD.
TEST(Items, BrokenUtf8IsReplacedInsteadOfFailing) {
  EXPECT_EQ(item_to_json({"a\xFF", "a\xFF", std::nullopt}),
            "{\"text\":\"a\xEF\xBF\xBD\",\"title\":\"a\xEF\xBF\xBD\",\"source\":null}");
}

TEST(Items, ErrorJsonHasCodeThenMessage) {
  EXPECT_EQ(error_to_json({ItemErrorCode::Accessibility, kAccessibilityMessage}).dump(),
            "{\"code\":\"accessibility\",\"message\":\"Allow Quillo in Privacy & Security \u2192 Accessibility, "
            "then try again.\"}");
  EXPECT_EQ(error_to_json({ItemErrorCode::Empty, kEmptyMessage}).dump(),
            R"({"code":"empty","message":"Select some text first."})");
  EXPECT_EQ(error_to_json({ItemErrorCode::Import, "x"}).dump(), R"({"code":"import","message":"x"})");
}

TEST(KnownBrowsers, NineIdentifiersWithTheirFormAndNothingElse) {
  const std::string document = " to get URL of front document";
  const std::string tab = " to get URL of active tab of front window";
  // Two entries ask for the front document and seven for the active tab. The table points at the
  // two phrases so that each is spelled once.
  const std::pair<const char*, const std::string*> table[] = {
      {"com.apple.Safari", &document},       {"com.apple.SafariTechnologyPreview", &document},
      {"com.google.Chrome", &tab},           {"com.google.Chrome.beta", &tab},
      {"com.google.Chrome.canary", &tab},    {"com.brave.Browser", &tab},
      {"com.microsoft.edgemac", &tab},       {"com.vivaldi.Vivaldi", &tab},
      {"company.thebrowser.Browser", &tab},
  };
  for (const auto& [identifier, form] : table) {
    EXPECT_EQ(browser_address_script(identifier), "tell application id \"" + std::string(identifier) + "\"" + *form);
  }
  // Identifiers must match exactly: a different case, a trailing space, an unlisted channel or an
  // empty string gives no script.
  for (const char* other : {"com.apple.safari", "com.google.Chrome.dev", "com.apple.Safari ", "", "firefox",
                            "com.quillo.mac", "Navigator"}) {
    EXPECT_FALSE(browser_address_script(other)) << other;
  }
}

}  // namespace
}  // namespace quillo::capture
