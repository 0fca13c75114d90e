#pragma once
// Asks a selection's owner for one target and waits for the answer, whole or in increments.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "x11_connection.h"
#include "x11_selection_data.h"

namespace quillo::platform::qt {

// How long an owner may take to answer one request before its data counts as missing.
constexpr std::chrono::milliseconds kOwnerPatience{1000};

class X11SelectionReader {
 public:
  // Bounds of one transfer as a whole, on top of the patience for each answer.
  struct Limits {
    std::optional<std::chrono::milliseconds> whole;
    std::optional<std::size_t> bytes;
  };

  // `window` must select PropertyChangeMask; events that are not part of the answer go to `other`.
  X11SelectionReader(const X11Connection& connection, Window window, std::function<void(XEvent&)> other,
                     Limits limits = {});

  // Null when there is no owner, it refuses the target, it stops answering for `patience`, or the
  // transfer goes beyond the limits.
  std::shared_ptr<const X11SelectionData> convert(Atom selection, Atom target, std::chrono::milliseconds patience);

 private:
  // Reads and deletes the transfer property; nullopt when it is missing.
  struct Property {
    Atom type = None;
    int format = 0;
    std::string bytes;
  };
  std::optional<Property> take_property();
  std::shared_ptr<const X11SelectionData> read_increments(std::chrono::milliseconds patience,
                                                          std::chrono::steady_clock::time_point deadline);
  // `patience`, cut short by `deadline`.
  static std::chrono::milliseconds wait_for(std::chrono::milliseconds patience,
                                            std::chrono::steady_clock::time_point deadline);

  const X11Connection& connection_;
  Window window_;
  Atom property_;
  Atom incr_;
  std::function<void(XEvent&)> other_;
  Limits limits_;
  int abandoned_transfers_ = 0;
};

}  // namespace quillo::platform::qt
