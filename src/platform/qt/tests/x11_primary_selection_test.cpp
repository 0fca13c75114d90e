#include "x11_primary_selection.h"

#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include "needs_display.h"
#include "x11_connection.h"
#include "x11_selection_owner.h"

namespace quillo::platform::qt {
namespace {

class X11PrimarySelectionTest : public NeedsDisplay {
 protected:
  void SetUp() override {
    NeedsDisplay::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(x11.ok());
  }
  // Another application holding PRIMARY, offering `data` under `target` only.
  std::unique_ptr<X11SelectionOwner> offer(Atom target, std::string data) {
    auto owner = std::make_unique<X11SelectionOwner>("PRIMARY");
    EXPECT_TRUE(owner->own({{target, std::make_shared<X11SelectionData>(target, 8, std::move(data))}}));
    return owner;
  }
  void release() {
    XSetSelectionOwner(x11.display(), XA_PRIMARY, None, CurrentTime);
    XSync(x11.display(), False);
  }

  X11Connection x11;
  X11PrimarySelection primary;
};

TEST_F(X11PrimarySelectionTest, ReadsTheOwnersTextInUtf8WholeOrInIncrementsOrConvertedFromLatin1) {
  std::string large;
  while (large.size() < 2 * 1024 * 1024) large += "Un caf\xC3\xA9 s'il vous pla\xC3\xAEt. ";
  {
    auto owner = offer(x11.atom("UTF8_STRING"), large);
    const std::optional<std::string> read = primary.read_text();
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == large);
  }
  {
    auto owner = offer(XA_STRING, "caf\xE9");
    EXPECT_EQ(primary.read_text(), "caf\xC3\xA9");
  }
  {
    // An owner that offers no text.
    auto owner = offer(x11.atom("image/png"), "PNG");
    EXPECT_EQ(primary.read_text(), std::nullopt);
  }
  release();
  EXPECT_EQ(primary.read_text(), std::nullopt);
}

}  // namespace
}  // namespace quillo::platform::qt
