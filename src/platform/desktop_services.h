#pragma once
// The desktop around the application's windows, as the running application reaches it.
#include "activation_policy.h"
#include "data_directory.h"
#include "download_folder.h"
#include "menus.h"
#include "panels.h"
#include "pointer.h"
#include "process.h"
#include "screens.h"
#include "system_browser.h"

namespace quillo::platform {

struct DesktopServices {
  Process& process;
  // Null unless the panel plugin was added when the application was built.
  PanelFacility* panels;
  Screens& screens;
  Pointer& pointer;
  Menus& menus;
  Activation& activation;
  DataDirectory& data_directory;
  DownloadFolder& downloads;
  SystemBrowser& browser;
};

}  // namespace quillo::platform
