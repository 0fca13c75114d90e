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

// Owners send more than 256 KiB in increments: both ways of answering are bounded. The owner of a
// transfer given up half-way stays and sends its next increment whenever the property is deleted;
// what the next owner sends, in increments too, still arrives whole and unmixed.
TEST_F(X11PrimarySelectionTest, ASelectionBeyondTheSizeBoundIsNotTakenAndTheNextArrivesUnmixed) {
  constexpr std::size_t kBound = 1024 * 1024;
  X11PrimarySelection bounded({std::chrono::milliseconds(5000), kBound});
  // In one piece.
  auto whole = offer(x11.atom("UTF8_STRING"), std::string(200 * 1024, 'a'));
  X11PrimarySelection small({std::chrono::milliseconds(5000), 100 * 1024});
  EXPECT_EQ(small.read_text(), std::nullopt);
  // In increments, given up after the fifth.
  auto in_increments = offer(x11.atom("UTF8_STRING"), std::string(4 * kBound, 'a'));
  EXPECT_EQ(bounded.read_text(), std::nullopt);
  std::string within(600 * 1024, 'b');
  within.front() = 'B';
  auto next = offer(x11.atom("UTF8_STRING"), within);
  const std::optional<std::string> read = bounded.read_text();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), within.size());
  EXPECT_TRUE(*read == within);
}

}  // namespace
}  // namespace quillo::platform::qt
