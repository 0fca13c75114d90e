#pragma once
#include <functional>
#include <string>

#include "dialogs.h"

class QWidget;

namespace quillo::platform::qt {

// QMessageBox dialogs that never block the caller: the answer comes through the dialog's own
// signal. A dialog with a parent window is modal to that window only; every text is plain text.
class QtDialogs : public Dialogs {
 public:
  using PostToMain = std::function<void(std::function<void()>)>;
  // The window of a label, for dialogs that belong to one; nullptr when there is none.
  using FindWindow = std::function<QWidget*(const std::string& label)>;
  QtDialogs(PostToMain post_to_main, std::string window_title, FindWindow find_window = {})
      : post_to_main_(std::move(post_to_main)),
        window_title_(std::move(window_title)),
        find_window_(std::move(find_window)) {}
  void present(MessageDialog dialog) override;

 private:
  PostToMain post_to_main_;
  std::string window_title_;
  FindWindow find_window_;
};

}  // namespace quillo::platform::qt
