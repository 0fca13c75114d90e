#pragma once
// Data of one selection target as an owner gave it: the property's type and format, and the
// items as Xlib holds them in memory (format 32 items are C longs).
#include <X11/Xlib.h>

#include <cstddef>
#include <string>

#include "pasteboard.h"

namespace quillo::platform::qt {

class X11SelectionData : public PasteboardData {
 public:
  X11SelectionData(Atom type, int format, std::string bytes) : type(type), format(format), bytes(std::move(bytes)) {}

  // Bytes per item in memory for a property format of 8, 16 or 32.
  static std::size_t item_size(int format) {
    return format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
  }
  std::size_t item_count() const { return bytes.size() / item_size(format); }

  const Atom type;
  const int format;
  const std::string bytes;
};

}  // namespace quillo::platform::qt
