/*
 * Limits the heap arenas, creates the Qt platform and runs app_main with it and the embedded asset
 * table.
 */
#include "app_main.h"
#include "embedded_assets.h"
#include "heap_arenas.h"
#include "qt_desktop.h"

int main(int argc, char** argv) {
  quillo::platform::qt::limit_heap_arenas();
  quillo::platform::qt::QtPlatform real(argc, argv);
  quillo::platform::Platform platform = real.platform();
  quillo::shell::app_main(platform, quillo::embedded_asset_table());
  return 0;
}
