#pragma once
// Copying the front application's selection through the general pasteboard and putting the
// pasteboard's earlier contents back.
#include <optional>
#include <string>

#include "platform.h"

namespace quillo::capture {

// The entries of item `index` that come with data, in the order of `types`; an item whose
// types all lack data gives an empty item.
platform::PasteboardItem snapshot_pasteboard_item(platform::Pasteboard& pasteboard, std::size_t index,
                                                  const std::vector<std::string>& types);

// Saves the pasteboard, posts the copy keystroke, waits for the pasteboard to change, reads its
// plain text and restores the saved contents. None when nothing came: the keystroke could not be
// posted or the pasteboard did not change (both leave it untouched), or what came was not text.
std::optional<std::string> copy_selection_text(platform::Pasteboard& pasteboard, platform::Keyboard& keyboard,
                                               platform::Clock& clock);

}  // namespace quillo::capture
