#pragma once
// The other applications on the desktop.
#include <optional>
#include <string>

namespace quillo::platform {

class Workspace {
 public:
  virtual ~Workspace() = default;
  // The identifier of the application in front, or none when there is none or it has none.
  virtual std::optional<std::string> frontmost_application_id() = 0;
  // Opens the desktop's accessibility settings, where the user allows the copy keystroke, when
  // the desktop has a known settings program. Never waits and never fails.
  virtual void open_accessibility_settings() = 0;
};

}  // namespace quillo::platform
