/*
 * Reads, watches and replaces the CLIPBOARD selection over one lazily opened connection. Each
 * public method takes the mutex, then calls connect(), and falls back to an empty result when that
 * gives null. Owner changes arrive as XFixes events on the same queue that conversions use, so
 * both the reader's callback and change_count() feed one counter.
 */
#include "x11_pasteboard.h"

#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <array>

#include "x11_connection.h"
#include "x11_selection_owner.h"
#include "x11_selection_reader.h"
#include "x11_selection_text.h"

namespace quillo::platform::qt {
namespace {

// Targets that describe the selection or act on it rather than hold its data: converting
// DELETE or INSERT_* would change the owner's document.
constexpr std::array<const char*, 7> kNotData{"TARGETS", "TIMESTAMP",        "MULTIPLE",       "SAVE_TARGETS",
                                             "DELETE",  "INSERT_SELECTION", "INSERT_PROPERTY"};

}  // namespace

// Members are destroyed in reverse order, so the reader goes before the connection it was built
// on.
struct X11Pasteboard::Connection {
  X11Connection x11;
  Window window = None;
  Atom clipboard = None;
  int fixes_event_base = 0;
  std::int64_t changes = 0;
  std::unique_ptr<X11SelectionReader> reader;
  X11SelectionOwner owner;

  void count_owner_changes(const XEvent& event) {
    // Extension events have no fixed number; the server assigns a base, and the type is an offset
    // from it.
    if (event.type == fixes_event_base + XFixesSelectionNotify) ++changes;
  }
  bool has_owner() const { return XGetSelectionOwner(x11.display(), clipboard) != None; }
  std::shared_ptr<const X11SelectionData> convert(Atom target) {
    return reader->convert(clipboard, target, kOwnerPatience);
  }
};

X11Pasteboard::X11Pasteboard() = default;
X11Pasteboard::~X11Pasteboard() = default;

// The caller must hold mutex_. A failed attempt stores nothing, so the next call tries again.
X11Pasteboard::Connection* X11Pasteboard::connect() {
  if (connection_) return connection_.get();
  auto c = std::make_unique<Connection>();
  int error_base = 0;
  if (!c->x11.ok() || !XFixesQueryExtension(c->x11.display(), &c->fixes_event_base, &error_base)) return nullptr;
  c->window = c->x11.make_hidden_window(PropertyChangeMask);
  c->clipboard = c->x11.atom("CLIPBOARD");
  // Counts a new owner as well as one that vanished, by destroying its window or closing its
  // connection.
  XFixesSelectSelectionInput(c->x11.display(), c->window, c->clipboard,
                             XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                 XFixesSelectionClientCloseNotifyMask);
  XSync(c->x11.display(), False);
  // Moving the unique_ptr below does not move the object, so the pointer in the reader's callback
  // stays valid; the reader belongs to the same object and cannot outlive it.
  Connection* raw = c.get();
  c->reader = std::make_unique<X11SelectionReader>(c->x11, c->window,
                                                   [raw](XEvent& event) { raw->count_owner_changes(event); });
  connection_ = std::move(c);
  return raw;
}

std::vector<std::vector<std::string>> X11Pasteboard::item_types() {
  std::lock_guard lock(mutex_);
  Connection* c = connect();
  if (!c || !c->has_owner()) return {};
  std::vector<std::string> types;
  auto targets = c->convert(c->x11.atom("TARGETS"));
  if (targets && targets->format == 32) {
    // Xlib delivers format 32 items as longs, whatever their size, hence the cast.
    const auto* atoms = reinterpret_cast<const long*>(targets->bytes.data());
    for (std::size_t i = 0; i < targets->item_count(); ++i) {
      std::string name = c->x11.atom_name(static_cast<Atom>(atoms[i]));
      const bool data_target = std::none_of(kNotData.begin(), kNotData.end(), [&](const char* n) { return name == n; });
      // Drops atoms without a name, targets that are not data, and repeats: TARGETS, UTF8_STRING,
      // UTF8_STRING, DELETE leaves UTF8_STRING alone. The owner's order is kept.
      if (!name.empty() && data_target && std::find(types.begin(), types.end(), name) == types.end()) {
        types.push_back(std::move(name));
      }
    }
  }
  // An owner that names no targets still makes one item, without data.
  return {types};
}

std::shared_ptr<const PasteboardData> X11Pasteboard::item_data(std::size_t index, const std::string& type) {
  std::lock_guard lock(mutex_);
  Connection* c = connect();
  // The selection is a single item, so any other index has no data.
  if (index != 0 || !c) return nullptr;
  return c->convert(c->x11.atom(type.c_str()));
}

std::int64_t X11Pasteboard::change_count() {
  std::lock_guard lock(mutex_);
  Connection* c = connect();
  if (!c) return 0;
  // The round trip brings in every notification the server sent before it.
  XSync(c->x11.display(), False);
  while (XPending(c->x11.display()) > 0) {
    XEvent event;
    XNextEvent(c->x11.display(), &event);
    // Every event is taken off the queue, but only owner changes raise the count.
    c->count_owner_changes(event);
  }
  return c->changes;
}

std::optional<std::string> X11Pasteboard::plain_text() {
  std::lock_guard lock(mutex_);
  Connection* c = connect();
  if (!c) return std::nullopt;
  return read_selection_text(*c->reader, c->x11, c->clipboard, kOwnerPatience);
}

void X11Pasteboard::clear_contents() {
  std::lock_guard lock(mutex_);
  Connection* c = connect();
  if (!c) return;
  // Naming None as owner leaves the selection without one, whoever held it; no data is replaced.
  XSetSelectionOwner(c->x11.display(), c->clipboard, None, CurrentTime);
  XFlush(c->x11.display());
}

bool X11Pasteboard::write_items(const std::vector<PasteboardItem>& items) {
  std::lock_guard lock(mutex_);
  Connection* c = connect();
  if (!c) return false;
  // The CLIPBOARD holds one item; further ones have nowhere to go.
  X11SelectionOwner::Contents contents;
  if (!items.empty()) {
    for (const PasteboardEntry& entry : items.front()) {
      // Only data in this selection format can be served again; entries of another kind are left
      // out without changing the result.
      auto data = std::dynamic_pointer_cast<const X11SelectionData>(entry.data);
      if (data) contents.emplace_back(c->x11.atom(entry.type.c_str()), std::move(data));
    }
  }
  // own() stands first so that it runs in any case: with two items the first is still offered, but
  // the result is false because the second was lost.
  return c->owner.own(std::move(contents)) && items.size() <= 1;
}

}  // namespace quillo::platform::qt
