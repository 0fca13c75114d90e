#pragma once
// A keyboard shortcut in the product's own terms: Command is the platform's primary modifier
// (Super on X11), Option is Alt.
#include <cstdint>
#include <string>
#include <string_view>

#include "result.h"

namespace quillo::platform {

enum Modifier : std::uint8_t {
  kShift = 1 << 0,
  kControl = 1 << 1,
  kOption = 1 << 2,
  kCommand = 1 << 3,
};

struct Shortcut {
  std::uint8_t modifiers = 0;
  char key = 0;  // an upper-case letter or a digit
  bool operator==(const Shortcut&) const = default;
};

// Parses texts such as "alt+cmd+t": modifiers and one letter or digit, joined by "+", any case.
Result<Shortcut> parse_shortcut(std::string_view text);

enum class KeyState { Pressed, Released };

struct ShortcutEvent {
  KeyState state = KeyState::Pressed;
};

}  // namespace quillo::platform
