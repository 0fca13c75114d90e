#include "copy_chord.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <string>

namespace quillo::platform::qt {
namespace {

// Terminals that copy on Control+Shift+C, by the WM_CLASS parts they set (compared lower-cased).
// clang-format off
constexpr std::string_view kShiftCopyTerminals[] = {
    "st", "st-256color", "alacritty", "kitty", "foot", "footclient", "wezterm", "org.wezfurlong.wezterm",
    "terminator", "tilix", "com.gexperts.tilix", "gnome-terminal", "gnome-terminal-server", "org.gnome.terminal",
    "konsole", "org.kde.konsole", "xfce4-terminal", "mate-terminal", "lxterminal", "qterminal", "sakura",
    "terminology", "roxterm", "guake", "tilda", "terminix"};
// clang-format on

// Terminals with no copy key at all: they read Control+Shift+C as the interrupt Control+C
// (xterm), or as the start of a typed character code (rxvt-unicode). Their selection is always
// offered without a keystroke, so there is nothing a keystroke could add.
constexpr std::string_view kKeylessTerminals[] = {"xterm", "uxterm", "rxvt", "urxvt", "rxvt-unicode", "aterm"};

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool names_one_of(std::span<const std::string_view> known, const std::string& name, const std::string& cls) {
  return std::any_of(known.begin(), known.end(), [&](std::string_view k) { return k == name || k == cls; });
}

}  // namespace

CopyChord copy_chord_for(std::string_view name, std::string_view class_name) {
  const std::string n = lower(name);
  const std::string c = lower(class_name);
  if (names_one_of(kKeylessTerminals, n, c)) return CopyChord::NoCopyKey;
  if (names_one_of(kShiftCopyTerminals, n, c)) return CopyChord::ControlShiftC;
  return CopyChord::ControlC;
}

}  // namespace quillo::platform::qt
