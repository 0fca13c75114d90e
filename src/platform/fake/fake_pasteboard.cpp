/*
 * Holds the pasteboard as a list of items, each a list of typed offers. Contents change through
 * `copy` for other applications and through `clear_contents` and `write_items` for the product.
 * Each of these raises `count` when it takes effect, while `calls` counts only the product's
 * accesses, so `copy` leaves it alone.
 */
#include "fake_pasteboard.h"

namespace quillo::platform::fake {

std::vector<std::vector<std::string>> FakePasteboard::item_types() {
  ++calls;
  std::vector<std::vector<std::string>> types;
  for (const Item& item : items) {
    types.emplace_back();
    for (const Offer& offer : item) types.back().push_back(offer.type);
  }
  return types;
}

std::shared_ptr<const PasteboardData> FakePasteboard::item_data(std::size_t index, const std::string& type) {
  ++calls;
  if (index >= items.size()) return nullptr;
  for (const Offer& offer : items[index]) {
    // An offer without data is passed over, so a type listed by `item_types` can still give null
    // here.
    if (offer.type == type && offer.data) return std::make_shared<FakePasteboardData>(*offer.data);
  }
  return nullptr;
}

std::int64_t FakePasteboard::change_count() {
  ++calls;
  return count;
}

std::optional<std::string> FakePasteboard::plain_text() {
  ++calls;
  for (const Item& item : items) {
    for (const Offer& offer : item) {
      if (offer.type == kTextType && offer.data) return offer.data;
    }
  }
  return std::nullopt;
}

void FakePasteboard::clear_contents() {
  ++calls;
  ++clears;
  items.clear();
  ++count;
}

bool FakePasteboard::write_items(const std::vector<PasteboardItem>& new_items) {
  ++calls;
  std::vector<Item> written;
  for (const PasteboardItem& item : new_items) {
    written.emplace_back();
    for (const PasteboardEntry& entry : item) {
      // Null data, or data of another class, keeps its type in the offer but has no bytes.
      const auto* data = dynamic_cast<const FakePasteboardData*>(entry.data.get());
      written.back().push_back({entry.type, data ? std::optional(data->bytes) : std::nullopt});
    }
  }
  // Recorded before the refusal, so the test sees the attempt too; a refused write leaves `items`
  // and `count` unchanged.
  writes.push_back(written);
  if (refuse_write) return false;
  items = std::move(written);
  ++count;
  return true;
}

void FakePasteboard::copy(std::vector<Item> new_items) {
  items = std::move(new_items);
  ++count;
}

}  // namespace quillo::platform::fake
