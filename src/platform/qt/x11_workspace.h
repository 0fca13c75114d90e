#pragma once
// The application in front: the class of the active window.
#include "process_runner.h"
#include "workspace.h"
#include "x11_kept_connection.h"

namespace quillo::platform::qt {

class X11Workspace : public Workspace {
 public:
  explicit X11Workspace(ProcessRunner& runner) : runner_(runner) {}
  void open_accessibility_settings() override;

  // The window manager's active window, or without one the window with the input focus; the
  // class part of WM_CLASS of it or of its nearest ancestor that has one.
  std::optional<std::string> frontmost_application_id() override;

 private:
  ProcessRunner& runner_;
  X11KeptConnection connection_;
};

}  // namespace quillo::platform::qt
