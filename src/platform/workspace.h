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
};

}  // namespace quillo::platform
