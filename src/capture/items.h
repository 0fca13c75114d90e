#pragma once
// The records the capture and the page import hand to the pages: a text to read, or a failure
// to show.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace quillo::capture {

struct TextItem {
  std::string text;
  std::string title;
  std::optional<std::string> source;  // the web address the text came from; none for a copied selection
  bool operator==(const TextItem&) const = default;
};

enum class ItemErrorCode { Accessibility, Empty, Import };

struct ItemError {
  ItemErrorCode code = ItemErrorCode::Empty;
  std::string message;
  bool operator==(const ItemError&) const = default;
};

using ItemOutcome = std::variant<TextItem, ItemError>;

inline constexpr char kAccessibilityMessage[] = "Allow Quillo in Privacy & Security \u2192 Accessibility, then try again.";
inline constexpr char kEmptyMessage[] = "Select some text first.";

// "accessibility", "empty" or "import".
std::string_view code_text(ItemErrorCode code);

// {"text":…,"title":…,"source":…}: compact, keys in this order, source null or a string. Bytes
// that are not UTF-8 are written as U+FFFD rather than failing.
std::string item_to_json(const TextItem& item);

// {"code":…,"message":…}
nlohmann::ordered_json error_to_json(const ItemError& error);

}  // namespace quillo::capture
