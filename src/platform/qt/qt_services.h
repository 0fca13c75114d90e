#pragma once
// The real desktop services of one running application.
#include <string>

#include "desktop_browser.h"
#include "desktop_services.h"
#include "qt_menus.h"
#include "qt_panels.h"
#include "qt_screens.h"
#include "xdg_download_folder.h"

namespace quillo::platform::qt {

// No Dock exists here; the policy is only recorded for those who ask.
class RecordedActivation : public Activation {
 public:
  Result<void> set_activation_policy(ActivationPolicy policy) override {
    policy_ = policy;
    return {};
  }
  ActivationPolicy activation_policy() const override { return policy_; }

 private:
  ActivationPolicy policy_ = ActivationPolicy::Regular;
};

class XdgDataDirectory : public DataDirectory {
 public:
  explicit XdgDataDirectory(std::string identifier) : identifier_(std::move(identifier)) {}
  Result<std::string> app_data_dir() override;

 private:
  std::string identifier_;
};

class QtServices {
 public:
  QtServices(Process& process, std::string identifier);
  DesktopServices& services() { return services_; }
  QtMenus& menus() { return menus_; }
  // The panel facility exists once the panel plugin is started.
  void enable_panels() { services_.panels = &panels_; }

 private:
  QtPanelFacility panels_;
  QtScreens screens_;
  QtPointer pointer_;
  QtMenus menus_;
  RecordedActivation activation_;
  XdgDataDirectory data_directory_;
  XdgDownloadFolder downloads_;
  DesktopBrowser browser_;
  DesktopServices services_;
};

}  // namespace quillo::platform::qt
