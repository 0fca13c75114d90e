#pragma once
// The machine's devices as the running application's handlers reach them: start-up registers
// them in the application state before the loop runs.
#include "platform.h"

namespace quillo::shell {

struct PlatformAccess {
  platform::Platform& platform;
};

}  // namespace quillo::shell
