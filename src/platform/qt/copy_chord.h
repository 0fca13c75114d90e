#pragma once
// Which keys copy the selection in a window, told by the application's WM_CLASS. Control+C is
// the copy key of editors and browsers, but in a terminal it is the interrupt key: pressed there
// it would stop the user's running job.
#include <string_view>

namespace quillo::platform::qt {

enum class CopyChord {
  ControlC,
  ControlShiftC,
  NoCopyKey,  // the window has no copy key that is safe to press
};

// `name` and `class_name` are WM_CLASS's two parts; either may identify the application.
CopyChord copy_chord_for(std::string_view name, std::string_view class_name);

}  // namespace quillo::platform::qt
