#pragma once
// A pasteboard in memory: the test sets what other applications put there and reads back what
// the product cleared and wrote.
#include <optional>
#include <string>
#include <vector>

#include "pasteboard.h"

namespace quillo::platform::fake {

class FakePasteboardData : public PasteboardData {
 public:
  explicit FakePasteboardData(std::string bytes) : bytes(std::move(bytes)) {}
  const std::string bytes;
};

class FakePasteboard : public Pasteboard {
 public:
  // The type under which items offer plain text.
  static constexpr char kTextType[] = "text/plain";

  // What an item offers under one type; a type may come without data.
  struct Offer {
    std::string type;
    std::optional<std::string> data;
    bool operator==(const Offer&) const = default;
  };
  using Item = std::vector<Offer>;

  std::vector<std::vector<std::string>> item_types() override;
  std::shared_ptr<const PasteboardData> item_data(std::size_t index, const std::string& type) override;
  std::int64_t change_count() override;
  std::optional<std::string> plain_text() override;
  void clear_contents() override;
  bool write_items(const std::vector<PasteboardItem>& items) override;

  // Another application putting `new_items` on the pasteboard.
  void copy(std::vector<Item> new_items);

  std::vector<Item> items;
  std::int64_t count = 1;
  bool refuse_write = false;

  // What the product did, in calls.
  int calls = 0;
  int clears = 0;
  std::vector<std::vector<Item>> writes;
};

}  // namespace quillo::platform::fake
