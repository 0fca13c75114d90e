#pragma once
// The general pasteboard: items, each offering data under several types, and a count that moves
// whenever its contents change.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillo::platform {

// The data an item offered for one type, as the implementation holds it; only the
// implementation that made it looks inside.
class PasteboardData {
 public:
  virtual ~PasteboardData() = default;
};

struct PasteboardEntry {
  std::string type;
  std::shared_ptr<const PasteboardData> data;
};

// One item to put on the pasteboard: its entries in order.
using PasteboardItem = std::vector<PasteboardEntry>;

class Pasteboard {
 public:
  virtual ~Pasteboard() = default;
  // The types of each item, items in the pasteboard's order; empty when the pasteboard is.
  virtual std::vector<std::vector<std::string>> item_types() = 0;
  // What item `index` gives for `type`, or null when it gives nothing.
  virtual std::shared_ptr<const PasteboardData> item_data(std::size_t index, const std::string& type) = 0;
  virtual std::int64_t change_count() = 0;
  // The contents as plain text, when they have that form.
  virtual std::optional<std::string> plain_text() = 0;
  virtual void clear_contents() = 0;
  // Puts `items` on the pasteboard in order, with data made by this implementation; false when
  // the pasteboard refused them.
  virtual bool write_items(const std::vector<PasteboardItem>& items) = 0;
};

}  // namespace quillo::platform
