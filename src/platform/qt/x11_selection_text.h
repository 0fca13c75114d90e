#pragma once
// The text a selection's owner offers, in UTF-8.
#include <chrono>
#include <optional>
#include <string>

#include "x11_selection_reader.h"

namespace quillo::platform::qt {

// UTF8_STRING, or from owners older than that target, Latin-1 STRING converted; none when the
// owner offers neither.
std::optional<std::string> read_selection_text(X11SelectionReader& reader, const X11Connection& connection,
                                               Atom selection, std::chrono::milliseconds patience);

}  // namespace quillo::platform::qt
