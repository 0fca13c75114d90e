/*
 * Checks how X11Workspace names the frontmost application, using bare windows on the test display.
 * The tests set the input focus or the root window's _NET_ACTIVE_WINDOW property over their own
 * connection, then ask the workspace for the class it finds. Both are server-wide state, so
 * TearDown resets them for the next test.
 */
#include "x11_workspace.h"

// Before Xlib, whose macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "needs_display.h"
#include "posix_process_runner.h"
#include "x11_connection.h"

namespace quillo::platform::qt {
namespace {

class X11WorkspaceTest : public NeedsDisplay {
 protected:
  void SetUp() override {
    NeedsDisplay::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(x11.ok());
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when there may be no display to reset.
    if (!x11.ok()) return;
    XDeleteProperty(x11.display(), x11.root(), x11.atom("_NET_ACTIVE_WINDOW"));
    XSetInputFocus(x11.display(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(x11.display(), False);
  }

  // A mapped window, with WM_CLASS when `app_class` is given.
  Window window(Window parent, const char* app_class) {
    Window made = XCreateSimpleWindow(x11.display(), parent, 0, 0, 50, 50, 0, 0, 0);
    if (app_class) {
      XClassHint hint{const_cast<char*>("quillo-test"), const_cast<char*>(app_class)};
      XSetClassHint(x11.display(), made, &hint);
    }
    XMapWindow(x11.display(), made);
    // Waits until the server has handled the requests: the window must be viewable before it can
    // take the focus, and a child also needs its parent mapped.
    XSync(x11.display(), False);
    return made;
  }
  void focus(Window target) {
    XSetInputFocus(x11.display(), target, RevertToPointerRoot, CurrentTime);
    XSync(x11.display(), False);
  }

  X11Connection x11;
  PosixProcessRunner runner;
  // Built from `runner`, so it must be declared after it.
  X11Workspace workspace{runner};
};

TEST_F(X11WorkspaceTest, WithoutAWindowManagerTheFocusedWindowsClassCounts) {
  const Window editor = window(x11.root(), "QuilloEditor");
  // The pane has no class of its own, so the name must come from its parent.
  const Window pane = window(editor, nullptr);
  focus(pane);
  EXPECT_EQ(workspace.frontmost_application_id(), "QuilloEditor");
  // PointerRoot is a focus mode and not a window, so there is no class to read.
  focus(PointerRoot);
  EXPECT_EQ(workspace.frontmost_application_id(), std::nullopt);
  focus(window(x11.root(), nullptr));
  EXPECT_EQ(workspace.frontmost_application_id(), std::nullopt);
}

TEST_F(X11WorkspaceTest, TheWindowManagersActiveWindowWins) {
  const Window browser = window(x11.root(), "QuilloBrowser");
  // The focus is on another application, so the right answer can come only from the property.
  focus(window(x11.root(), "QuilloOther"));
  // Xlib takes format 32 data as an array of long, even where long has 64 bits.
  const long active = static_cast<long>(browser);
  XChangeProperty(x11.display(), x11.root(), x11.atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&active), 1);
  XSync(x11.display(), False);
  EXPECT_EQ(workspace.frontmost_application_id(), "QuilloBrowser");
}

}  // namespace
}  // namespace quillo::platform::qt
