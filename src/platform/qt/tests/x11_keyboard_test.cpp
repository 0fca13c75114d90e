#include "x11_keyboard.h"

// Before Xlib, whose macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <filesystem>
#include <vector>

#include "needs_display.h"
#include "x11_connection.h"

namespace quillo::platform::qt {
namespace {

std::size_t open_descriptors() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

class X11KeyboardTest : public NeedsDisplay {
 protected:
  void SetUp() override {
    NeedsDisplay::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(x11.ok());
    target = XCreateSimpleWindow(x11.display(), x11.root(), 0, 0, 50, 50, 0, 0, 0);
    XSelectInput(x11.display(), target, KeyPressMask | KeyReleaseMask);
    XMapWindow(x11.display(), target);
    XSync(x11.display(), False);
    XSetInputFocus(x11.display(), target, RevertToPointerRoot, CurrentTime);
    XSync(x11.display(), False);
  }
  void TearDown() override {
    if (!x11.ok()) return;
    for (const auto& [code, sym] : remapped) XChangeKeyboardMapping(x11.display(), code, 1, const_cast<KeySym*>(&sym), 1);
    XSetInputFocus(x11.display(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(x11.display(), False);
  }

  // The key presses the focused window received, as key codes, until `count` have arrived.
  std::vector<unsigned> presses(std::size_t count) {
    std::vector<unsigned> codes;
    x11.wait_for_event(std::chrono::seconds(2), [&](XEvent& event) {
      if (event.type == KeyPress && event.xkey.window == target) codes.push_back(event.xkey.keycode);
      return codes.size() == count;
    });
    return codes;
  }

  void set_class(const char* name, const char* class_name) {
    XClassHint hint{const_cast<char*>(name), const_cast<char*>(class_name)};
    XSetClassHint(x11.display(), target, &hint);
    XSync(x11.display(), False);
  }

  // Gives `code` the one symbol `sym`, put back after the test.
  void remap(KeyCode code, KeySym sym) {
    int per_code = 0;
    KeySym* old = XGetKeyboardMapping(x11.display(), code, 1, &per_code);
    remapped.emplace_back(code, old && per_code > 0 ? old[0] : NoSymbol);
    if (old) XFree(old);
    XChangeKeyboardMapping(x11.display(), code, 1, &sym, 1);
  }

  KeyCode unused_keycode() {
    int min = 0;
    int max = 0;
    XDisplayKeycodes(x11.display(), &min, &max);
    for (int code = max; code >= min; --code) {
      int per_code = 0;
      KeySym* syms = XGetKeyboardMapping(x11.display(), static_cast<KeyCode>(code), 1, &per_code);
      bool unused = true;
      for (int i = 0; syms && i < per_code; ++i) unused = unused && syms[i] == NoSymbol;
      if (syms) XFree(syms);
      if (unused) return static_cast<KeyCode>(code);
    }
    return 0;
  }

  X11Connection x11;
  Window target = None;
  std::vector<std::pair<KeyCode, KeySym>> remapped;
};

// The copy keystroke goes over one connection kept between captures, and still follows a
// keyboard mapping changed in between: the C key is wherever the layout puts it now.
TEST_F(X11KeyboardTest, CopyKeystrokesShareOneConnectionAndFollowTheCurrentKeyboardMapping) {
  X11Keyboard keyboard;
  const KeyCode control = XKeysymToKeycode(x11.display(), XK_Control_L);
  const KeyCode c = XKeysymToKeycode(x11.display(), XK_c);
  const std::size_t before = open_descriptors();

  ASSERT_TRUE(keyboard.accessibility_trusted());
  ASSERT_TRUE(keyboard.post_copy_keystroke());
  EXPECT_EQ(presses(2), (std::vector<unsigned>{control, c}));
  EXPECT_EQ(open_descriptors(), before + 1);

  const KeyCode moved = unused_keycode();
  ASSERT_NE(moved, 0);
  remap(moved, XK_c);
  remap(c, NoSymbol);
  XSync(x11.display(), False);

  ASSERT_TRUE(keyboard.post_copy_keystroke());
  EXPECT_EQ(presses(2), (std::vector<unsigned>{control, moved}));
  EXPECT_EQ(open_descriptors(), before + 1);
}

// In a terminal Control+C is the interrupt key, which would stop the user's job: a terminal gets
// Control+Shift+C, or no keystroke at all when it has no copy key (xterm reads Control+Shift+C as
// Control+C too).
TEST_F(X11KeyboardTest, TerminalsGetTheirCopyKeysAndNeverControlC) {
  X11Keyboard keyboard;
  const KeyCode control = XKeysymToKeycode(x11.display(), XK_Control_L);
  const KeyCode shift = XKeysymToKeycode(x11.display(), XK_Shift_L);
  const KeyCode c = XKeysymToKeycode(x11.display(), XK_c);

  set_class("kitty", "kitty");
  ASSERT_TRUE(keyboard.post_copy_keystroke());
  EXPECT_EQ(presses(3), (std::vector<unsigned>{control, shift, c}));

  set_class("xterm", "XTerm");
  EXPECT_FALSE(keyboard.post_copy_keystroke());
  // Any key the terminal had been sent would arrive before the editor's.
  set_class("mousepad", "Mousepad");
  ASSERT_TRUE(keyboard.post_copy_keystroke());
  EXPECT_EQ(presses(2), (std::vector<unsigned>{control, c}));
}

}  // namespace
}  // namespace quillo::platform::qt
