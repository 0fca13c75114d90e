#include "pasteboard_copy.h"

#include <chrono>

namespace quillo::capture {
namespace {

using namespace std::chrono_literals;

// The pasteboard is polled, not observed: 225 reads 2 ms apart bound the wait at 450 ms. A read
// costs one round trip to the display server, so polling often keeps the wait for a copy that
// lands at once short, which is most of the time from the shortcut to the voice. No settling
// time follows the change: the owner answers the read itself, once its copy is in place.
constexpr int kPolls = 225;
constexpr auto kPollInterval = 2ms;

bool wait_for_change(platform::Pasteboard& pasteboard, platform::Clock& clock, std::int64_t old_count) {
  for (int poll = 0; poll < kPolls; ++poll) {
    clock.sleep_for(kPollInterval);
    if (pasteboard.change_count() != old_count) return true;
  }
  return false;
}

void restore(platform::Pasteboard& pasteboard, const std::vector<platform::PasteboardItem>& saved) {
  pasteboard.clear_contents();
  // Refusal is ignored: the text is already read, and there is nothing better to put back.
  if (!saved.empty()) (void)pasteboard.write_items(saved);
}

}  // namespace

platform::PasteboardItem snapshot_pasteboard_item(platform::Pasteboard& pasteboard, std::size_t index,
                                                  const std::vector<std::string>& types) {
  platform::PasteboardItem item;
  for (const std::string& type : types) {
    if (auto data = pasteboard.item_data(index, type)) item.push_back({type, std::move(data)});
  }
  return item;
}

std::optional<std::string> copy_selection_text(platform::Pasteboard& pasteboard, platform::Keyboard& keyboard,
                                               platform::Clock& clock) {
  std::vector<platform::PasteboardItem> saved;
  const std::vector<std::vector<std::string>> types = pasteboard.item_types();
  for (std::size_t index = 0; index < types.size(); ++index) {
    saved.push_back(snapshot_pasteboard_item(pasteboard, index, types[index]));
  }
  const std::int64_t old_count = pasteboard.change_count();

  if (!keyboard.post_copy_keystroke()) return std::nullopt;
  if (!wait_for_change(pasteboard, clock, old_count)) return std::nullopt;

  std::optional<std::string> text = pasteboard.plain_text();
  restore(pasteboard, saved);
  return text;
}

}  // namespace quillo::capture
