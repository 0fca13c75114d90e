#pragma once
// The real desktop framework: Qt Widgets windows with Qt WebEngine views on
// X11.
#include <memory>

#include "platform.h"
#include "posix_process_runner.h"
#include "posix_threads.h"
#include "qt_process.h"
#include "secret_service_keychain.h"
#include "system_clock.h"
#include "x11_keyboard.h"
#include "x11_pasteboard.h"
#include "x11_primary_selection.h"
#include "x11_workspace.h"

namespace quillo::platform::qt {

class QtDesktop : public Desktop {
 public:
  QtDesktop(int& argc, char** argv, Process& process) : argc_(argc), argv_(argv), process_(process) {}
  std::unique_ptr<AppBuilder> create_builder() override;

 private:
  int& argc_;
  char** argv_;
  Process& process_;
};

// Owns the real implementations; `platform()` hands them out as the product
// sees them.
class QtPlatform {
 public:
  QtPlatform(int& argc, char** argv) : desktop_(argc, argv, process_) {}
  Platform platform() {
    return Platform{process_,  threads_,   desktop_,   keychain_,       pasteboard_, primary_selection_,
                    keyboard_, workspace_, process_runner_, clock_};
  }

 private:
  QtProcess process_;
  PosixThreads threads_;
  QtDesktop desktop_;
  SecretServiceKeychain keychain_;
  X11Pasteboard pasteboard_;
  X11PrimarySelection primary_selection_;
  X11Keyboard keyboard_;
  PosixProcessRunner process_runner_;
  X11Workspace workspace_{process_runner_};
  SystemClock clock_;
};

}  // namespace quillo::platform::qt
