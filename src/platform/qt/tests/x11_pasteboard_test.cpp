/*
 * Exercises two X11Pasteboard objects as if they were separate programs sharing one clipboard:
 * what the writer puts there has to reach the reader through the X server with its types, order
 * and bytes intact. Change counts are compared only as before and after, since their absolute
 * values depend on the server's earlier use.
 */
#include "x11_pasteboard.h"

#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include "needs_display.h"
#include "x11_connection.h"
#include "x11_selection_data.h"

namespace quillo::platform::qt {
namespace {

using X11PasteboardTest = NeedsDisplay;

// Copies the data out, so the result does not depend on the pasteboard's object. Null for null or
// for data of another kind.
std::shared_ptr<const X11SelectionData> data_of(const PasteboardData* data) {
  const auto* x11 = dynamic_cast<const X11SelectionData*>(data);
  return x11 ? std::make_shared<X11SelectionData>(*x11) : nullptr;
}

// One pasteboard puts contents back, another process-like reader sees them: the owner serves
// what was saved, large data in increments, and every change moves the other's count.
TEST_F(X11PasteboardTest, WrittenItemsAreServedToOtherClientsWholeAndInOrder) {
  X11Pasteboard writer;
  X11Pasteboard reader;
  // Atoms belong to the server, so those looked up here hold for the writer and the reader too.
  X11Connection atoms;
  ASSERT_TRUE(atoms.ok());
  std::string large(3 * 1024 * 1024 + 17, '\0');
  // The pattern repeats every 251 bytes, which does not line up with chunks of a power of two, so
  // a lost or swapped chunk changes the result.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  const Atom large_type = atoms.atom("image/x-quillo-test");

  const std::int64_t before = reader.change_count();
  ASSERT_TRUE(writer.write_items({{
      {"UTF8_STRING", std::make_shared<X11SelectionData>(atoms.atom("UTF8_STRING"), 8, "caf\xC3\xA9")},
      {"image/x-quillo-test", std::make_shared<X11SelectionData>(large_type, 8, large)},
  }}));
  EXPECT_GT(reader.change_count(), before);

  EXPECT_EQ(reader.item_types(), (std::vector<std::vector<std::string>>{{"UTF8_STRING", "image/x-quillo-test"}}));
  EXPECT_EQ(reader.plain_text(), "caf\xC3\xA9");
  const auto read_back = data_of(reader.item_data(0, "image/x-quillo-test").get());
  ASSERT_TRUE(read_back);
  EXPECT_EQ(read_back->type, large_type);
  EXPECT_EQ(read_back->format, 8);
  // Compared inside EXPECT_TRUE so that a failure does not print three megabytes.
  EXPECT_TRUE(read_back->bytes == large);
  EXPECT_EQ(reader.item_data(0, "text/html"), nullptr);
  EXPECT_EQ(reader.item_data(1, "UTF8_STRING"), nullptr);

  const std::int64_t owned = reader.change_count();
  // Cleared from the reader's side, although the writer owns the contents.
  reader.clear_contents();
  EXPECT_GT(reader.change_count(), owned);
  EXPECT_TRUE(reader.item_types().empty());
  EXPECT_EQ(reader.plain_text(), std::nullopt);
}

TEST_F(X11PasteboardTest, AnItemWithoutDataStillOwnsTheClipboard) {
  X11Pasteboard writer;
  X11Pasteboard reader;
  // One item without types reads back as one empty list, unlike the cleared clipboard above, which
  // has no items.
  ASSERT_TRUE(writer.write_items({{}}));
  EXPECT_EQ(reader.item_types(), (std::vector<std::vector<std::string>>{{}}));
  EXPECT_EQ(reader.plain_text(), std::nullopt);
}

}  // namespace
}  // namespace quillo::platform::qt
