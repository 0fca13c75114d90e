/*
 * Reads the text of the PRIMARY selection over a connection opened on first use and kept.
 * read_text() holds the mutex throughout, so connection and reader serve one caller at a time.
 */
#include "x11_primary_selection.h"

#include <X11/Xatom.h>

#include "x11_connection.h"
#include "x11_selection_reader.h"
#include "x11_selection_text.h"

namespace quillo::platform::qt {

// The reader is built on x11 and declared after it, so it is destroyed first.
struct X11PrimarySelection::Connection {
  X11Connection x11;
  Window window = None;
  std::unique_ptr<X11SelectionReader> reader;
};

X11PrimarySelection::X11PrimarySelection(Limits limits) : limits_(limits) {}
X11PrimarySelection::~X11PrimarySelection() = default;

X11PrimarySelection::Connection* X11PrimarySelection::connect() {
  if (connection_) return connection_.get();
  auto c = std::make_unique<Connection>();
  // Nothing is stored on failure, so the next read tries again.
  if (!c->x11.ok()) return nullptr;
  c->window = c->x11.make_hidden_window(PropertyChangeMask);
  // No owner changes are counted here, so the event callback does nothing; the limits given at
  // construction go to the reader.
  c->reader = std::make_unique<X11SelectionReader>(c->x11, c->window, [](XEvent&) {},
                                                   X11SelectionReader::Limits{limits_.whole, limits_.bytes});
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
