#pragma once
// One QApplication for every widget test of the executable, on Qt's offscreen platform.
#include <QApplication>

namespace quillo::platform::qt {

inline void ensure_offscreen_application() {
  if (qApp != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quillo_platform_qt_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: tearing Qt down among other static destructors crashes at exit.
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
}

}  // namespace quillo::platform::qt
