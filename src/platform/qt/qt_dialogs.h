#pragma once
#include <functional>
#include <string>

#include "dialogs.h"

namespace quillo::platform::qt {

// QMessageBox dialogs, shown without a parent and without blocking: the answer comes through
// the dialog's own signal.
class QtDialogs : public Dialogs {
 public:
  using PostToMain = std::function<void(std::function<void()>)>;
  QtDialogs(PostToMain post_to_main, std::string window_title)
      : post_to_main_(std::move(post_to_main)), window_title_(std::move(window_title)) {}
  void present(MessageDialog dialog) override;

 private:
  PostToMain post_to_main_;
  std::string window_title_;
};

}  // namespace quillo::platform::qt
