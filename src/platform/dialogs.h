#pragma once
// Native message dialogs that do not block the caller.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillo::platform {

enum class DialogStyle { Informational, Warning };

struct MessageDialog {
  std::string title;    // the dialog's first, bold line
  std::string message;  // the explaining text below it
  std::vector<std::string> buttons;  // in order, the first is the default; empty: a single OK
  // Called on the main thread with the index of the chosen button, or none when dismissed.
  std::function<void(std::optional<std::size_t> button)> on_answer;
  DialogStyle style = DialogStyle::Informational;
  std::string parent_label;  // the window the dialog belongs to; empty: none
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Brings the application to the front and shows the dialog, on its parent window if it names
  // one. Returns at once; may be called from any thread.
  virtual void present(MessageDialog dialog) = 0;
};

}  // namespace quillo::platform
