/*
 * Turns capture outcomes into JSON: an item as finished text with its keys in fixed order, an
 * error as an object still to be dumped.
 */
#include "items.h"

namespace quillo::capture {
namespace {

std::string json_string(const std::string& text) {
  // Invalid UTF-8 is replaced, so captured text cannot make dump throw.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string_view code_text(ItemErrorCode code) {
  switch (code) {
    case ItemErrorCode::Accessibility:
      return "accessibility";
    case ItemErrorCode::Empty:
      return "empty";
    case ItemErrorCode::Import:
      return "import";
  }
  return "empty";
}

std::string item_to_json(const TextItem& item) {
  return "{\"text\":" + json_string(item.text) + ",\"title\":" + json_string(item.title) +
         ",\"source\":" + (item.source ? json_string(*item.source) : std::string("null")) + "}";
}

// The message is stored as is; invalid UTF-8 in it matters only when the caller dumps the object.
nlohmann::ordered_json error_to_json(const ItemError& error) {
  return {{"code", code_text(error.code)}, {"message", error.message}};
}

}  // namespace quillo::capture
