#pragma once
#include "system_browser.h"

namespace quillo::platform::qt {

// The desktop's handler for web addresses: xdg-open on this machine.
class DesktopBrowser : public SystemBrowser {
 public:
  Result<void> open(const std::string& url) override;
};

}  // namespace quillo::platform::qt
