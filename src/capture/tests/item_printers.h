#pragma once
// Readable test failures for the capture's records.
#include <ostream>

#include "items.h"

namespace quillo::capture {

inline void PrintTo(const TextItem& item, std::ostream* out) { *out << "TextItem " << item_to_json(item); }

inline void PrintTo(const ItemError& error, std::ostream* out) { *out << "ItemError " << error_to_json(error).dump(); }

}  // namespace quillo::capture
