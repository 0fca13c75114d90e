#pragma once
// Whether the application shows as a regular application (taskbar entry, switcher) or as an
// accessory with floating panels only.
#include "result.h"

namespace quillo::platform {

enum class ActivationPolicy { Regular, Accessory };

class Activation {
 public:
  virtual ~Activation() = default;
  virtual Result<void> set_activation_policy(ActivationPolicy policy) = 0;
  virtual ActivationPolicy activation_policy() const = 0;
};

}  // namespace quillo::platform
