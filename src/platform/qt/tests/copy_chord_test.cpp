/*
 * Checks copy_chord_for against a table of window class pairs, each with the chord it must yield.
 * The rows cover terminals without a copy key, terminals that use Control+Shift+C, pairs where one
 * part decides, and near misses that fall back to Control+C. One loop runs every row, so covering
 * another application takes only another row.
 */
#include "copy_chord.h"

#include <gtest/gtest.h>

namespace quillo::platform::qt {
namespace {

TEST(CopyChord, TerminalsGetTheirOwnCopyKeysOrNoneAndEveryOtherWindowControlC) {
  struct Case {
    // name is the instance part of WM_CLASS and class_name the class part, passed on in that
    // order.
    const char* name;
    const char* class_name;
    CopyChord chord;
  };
  // WM_CLASS as each application sets it.
  const Case cases[] = {
      {"xterm", "XTerm", CopyChord::NoCopyKey},
      {"uxterm", "UXTerm", CopyChord::NoCopyKey},
      {"urxvt", "URxvt", CopyChord::NoCopyKey},
      {"rxvt", "Rxvt", CopyChord::NoCopyKey},
      {"st-256color", "st-256color", CopyChord::ControlShiftC},
      {"st", "St", CopyChord::ControlShiftC},
      {"Alacritty", "Alacritty", CopyChord::ControlShiftC},
      {"kitty", "kitty", CopyChord::ControlShiftC},
      {"foot", "foot", CopyChord::ControlShiftC},
      {"org.wezfurlong.wezterm", "org.wezfurlong.wezterm", CopyChord::ControlShiftC},
      {"terminator", "Terminator", CopyChord::ControlShiftC},
      {"tilix", "Tilix", CopyChord::ControlShiftC},
      {"gnome-terminal-server", "Gnome-terminal", CopyChord::ControlShiftC},
      {"konsole", "konsole", CopyChord::ControlShiftC},
      {"xfce4-terminal", "Xfce4-terminal", CopyChord::ControlShiftC},
      {"mate-terminal", "Mate-terminal", CopyChord::ControlShiftC},
      {"lxterminal", "Lxterminal", CopyChord::ControlShiftC},
      {"qterminal", "qterminal", CopyChord::ControlShiftC},
      {"sakura", "Sakura", CopyChord::ControlShiftC},
      {"terminology", "terminology", CopyChord::ControlShiftC},
      // One part alone is enough, whatever the other says.
      {"my-shell", "kitty", CopyChord::ControlShiftC},
      {"xterm", "MyTerm", CopyChord::NoCopyKey},
      // Editors and browsers, and names that only resemble a terminal's.
      {"mousepad", "Mousepad", CopyChord::ControlC},
      {"chromium", "Chromium", CopyChord::ControlC},
      {"quillo_test_text_window", "quillo_test_text_window", CopyChord::ControlC},
      {"stterm-notes", "Notes", CopyChord::ControlC},
      {"xterminal-docs", "Docs", CopyChord::ControlC},
      {"", "", CopyChord::ControlC},
  };
  // A shared prefix is not enough: st gives ControlShiftC, yet stterm-notes with Notes gives
  // ControlC, as does a pair of empty strings.
  for (const Case& k : cases) {
    // EXPECT_EQ lets later rows run after a mismatch, so the trace names the row that failed.
    SCOPED_TRACE(std::string(k.name) + " / " + k.class_name);
    EXPECT_EQ(copy_chord_for(k.name, k.class_name), k.chord);
  }
}

}  // namespace
}  // namespace quillo::platform::qt
