#include "x11_primary_selection.h"

#include <X11/Xatom.h>

#include "x11_connection.h"
#include "x11_selection_reader.h"
#include "x11_selection_text.h"

namespace quillo::platform::qt {
namespace {

using namespace std::chrono_literals;

// A selection is read while the user waits for the voice: an owner that trickles its answer is
// given up on after a while, and a selection far larger than any text read aloud is not taken.
constexpr X11SelectionReader::Limits kLimits{5000ms, std::size_t{32} << 20};

}  // namespace

struct X11PrimarySelection::Connection {
  X11Connection x11;
  Window window = None;
  std::unique_ptr<X11SelectionReader> reader;
};

X11PrimarySelection::X11PrimarySelection() = default;
X11PrimarySelection::~X11PrimarySelection() = default;

X11PrimarySelection::Connection* X11PrimarySelection::connect() {
  if (connection_) return connection_.get();
  auto c = std::make_unique<Connection>();
  if (!c->x11.ok()) return nullptr;
  c->window = c->x11.make_hidden_window(PropertyChangeMask);
  c->reader = std::make_unique<X11SelectionReader>(
      c->x11, c->window, [](XEvent&) {}, kLimits);
  connection_ = std::move(c);
  return connection_.get();
}

std::optional<std::string> X11PrimarySelection::read_text() {
  std::lock_guard lock(mutex_);
  Connection* c = connect();
  // Without an owner there is no one to ask; asking would only bring the server's refusal.
  if (!c || XGetSelectionOwner(c->x11.display(), XA_PRIMARY) == None) return std::nullopt;
  return read_selection_text(*c->reader, c->x11, XA_PRIMARY, kOwnerPatience);
}

}  // namespace quillo::platform::qt
