#pragma once
// The screens, in the order the system gives them.
#include <optional>
#include <vector>

#include "geometry.h"

namespace quillo::platform {

struct ScreenInfo {
  Rect frame;
  Rect visible_frame;  // the frame less panels and docks
  bool operator==(const ScreenInfo&) const = default;
};

class Screens {
 public:
  virtual ~Screens() = default;
  virtual std::vector<ScreenInfo> screens() = 0;
  virtual std::optional<ScreenInfo> main_screen() = 0;
};

}  // namespace quillo::platform
