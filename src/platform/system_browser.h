#pragma once
// The user's web browser, for addresses the application's windows never show themselves.
#include <string>

#include "result.h"

namespace quillo::platform {

class SystemBrowser {
 public:
  virtual ~SystemBrowser() = default;
  virtual Result<void> open(const std::string& url) = 0;
};

}  // namespace quillo::platform
