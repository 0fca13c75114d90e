/*
 * Fetches a selection by having its owner write the data into a property on our window, then
 * reading and deleting that property. convert() clears the property, sends the request and waits
 * for the notification; an answer of type INCR is handed to read_increments(), which collects
 * pieces until an empty one. take_property() does the reading in both cases, and its deletion is
 * what lets the owner continue. One deadline covers the whole conversion, while the patience
 * starts afresh for each wait.
 */
#include "x11_selection_reader.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <climits>
#include <string>

namespace quillo::platform::qt {

X11SelectionReader::X11SelectionReader(const X11Connection& connection, Window window,
                                       std::function<void(XEvent&)> other, Limits limits)
    : connection_(connection),
      window_(window),
      property_(connection.atom("QUILLO_SELECTION")),
      incr_(connection.atom("INCR")),
      other_(std::move(other)),
      limits_(limits) {}

// Rounds the remaining time up, so a fraction of a millisecond still counts as one, and cuts
// negative values to zero. With a patience of 1000 ms and 300 ms left it gives 300; past the
// deadline it gives 0.
std::chrono::milliseconds X11SelectionReader::wait_for(std::chrono::milliseconds patience,
                                                       std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return std::max(std::chrono::milliseconds(0), std::min(patience, left));
}

std::optional<X11SelectionReader::Property> X11SelectionReader::take_property() {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(connection_.display(), window_, property_, 0, LONG_MAX / 4, True,
                                        AnyPropertyType, &type, &format, &count, &after, &data);
  // A type of None means the property does not exist.
  if (status != Success || type == None) {
    if (data) XFree(data);
    return std::nullopt;
  }
  Property property{type, format, {}};
  if (data) {
    // The count is in items, not bytes: 3 items of format 32 fill 24 bytes where a long has 8.
    property.bytes.assign(reinterpret_cast<const char*>(data), count * X11SelectionData::item_size(format));
    XFree(data);
  }
  return property;
}

std::shared_ptr<const X11SelectionData> X11SelectionReader::convert(Atom selection, Atom target,
                                                                    std::chrono::milliseconds patience) {
  const auto deadline =
      limits_.whole ? std::chrono::steady_clock::now() + *limits_.whole : std::chrono::steady_clock::time_point::max();
  Display* display = connection_.display();
  // A value left from an earlier request must not be taken for this answer.
  XDeleteProperty(display, window_, property_);
  XConvertSelection(display, selection, target, property_, window_, CurrentTime);
  XFlush(display);
  bool answered = false;
  bool refused = false;
  const bool arrived = connection_.wait_for_event(wait_for(patience, deadline), [&](XEvent& event) {
    if (event.type == SelectionNotify && event.xselection.requestor == window_ &&
        event.xselection.selection == selection && event.xselection.target == target) {
      answered = true;
      refused = event.xselection.property == None;
      return true;
    }
    // Property changes on our own window are dropped here. The arrival of the INCR property is
    // among them, as the owner writes it before notifying, so read_increments() does not mistake
    // it for the first piece.
    if (event.type != PropertyNotify || event.xproperty.window != window_) other_(event);
    return false;
  });
  if (!arrived || !answered || refused) return nullptr;
  std::optional<Property> property = take_property();
  if (!property) return nullptr;
  // Deleting the INCR property (done by the read) tells the owner to send the first increment.
  if (property->type == incr_) {
    std::shared_ptr<const X11SelectionData> data = read_increments(patience, deadline);
    // An owner left in the middle of a transfer sends its next increment as soon as the property
    // is deleted, which the next request's start does: later requests use a property of their own.
    if (!data) property_ = connection_.atom(("QUILLO_SELECTION_" + std::to_string(++abandoned_transfers_)).c_str());
    return data;
  }
  if (limits_.bytes && property->bytes.size() > *limits_.bytes) return nullptr;
  return std::make_shared<X11SelectionData>(property->type, property->format, std::move(property->bytes));
}

std::shared_ptr<const X11SelectionData> X11SelectionReader::read_increments(
    std::chrono::milliseconds patience, std::chrono::steady_clock::time_point deadline) {
  Atom type = None;
  int format = 8;
  std::string bytes;
  for (;;) {
    bool new_value = false;
    const bool arrived = connection_.wait_for_event(wait_for(patience, deadline), [&](XEvent& event) {
      // Our own deletions raise PropertyNotify too, so the state must say that a new value was
      // written.
      if (event.type == PropertyNotify && event.xproperty.window == window_ && event.xproperty.atom == property_ &&
          event.xproperty.state == PropertyNewValue) {
        new_value = true;
        return true;
      }
      if (event.type != PropertyNotify || event.xproperty.window != window_) other_(event);
      return false;
    });
    if (!arrived || !new_value) return nullptr;
    std::optional<Property> chunk = take_property();
    if (!chunk) return nullptr;
    // A zero-length increment ends the transfer.
    if (chunk->bytes.empty()) return std::make_shared<X11SelectionData>(type, format, std::move(bytes));
    type = chunk->type;
    format = chunk->format;
    bytes += chunk->bytes;
    // Checked after each piece, so an oversized transfer ends early; convert() then switches to
    // another property.
    if (limits_.bytes && bytes.size() > *limits_.bytes) return nullptr;
  }
}

}  // namespace quillo::platform::qt
