#pragma once
#include <string>

#include "app.h"

namespace quillo::platform::qt {

// QMessageBox dialogs, shown without a parent and without blocking: the answer comes through
// the dialog's own signal.
class QtDialogs : public Dialogs {
 public:
  QtDialogs(AppHandle& app, std::string window_title) : app_(app), window_title_(std::move(window_title)) {}
  void present(MessageDialog dialog) override;

 private:
  AppHandle& app_;
  std::string window_title_;
};

}  // namespace quillo::platform::qt
