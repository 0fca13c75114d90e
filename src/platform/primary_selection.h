#pragma once
// What the user has selected in another application, as that application offers it to the
// desktop: read without a keystroke and without touching the pasteboard.
#include <optional>
#include <string>

namespace quillo::platform {

class PrimarySelection {
 public:
  virtual ~PrimarySelection() = default;
  // The selected text, UTF-8; none when no application holds a selection, it offers no text, or
  // it does not answer in time.
  virtual std::optional<std::string> read_text() = 0;
};

}  // namespace quillo::platform
