#pragma once
// The pages' questions, one at a time: a question asked while another is shown waits until that
// one is answered or gone. A page that asks thirty times at once would otherwise stack thirty
// dialogs over each other.
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "dialogs.h"

namespace quillo::shell {

class QuestionLine : public std::enable_shared_from_this<QuestionLine> {
 public:
  // Presents `dialog` now when no question is shown, else after those asked before it. Safe on
  // any thread.
  void ask(platform::Dialogs& dialogs, platform::MessageDialog dialog);

 private:
  void show(platform::Dialogs& dialogs, platform::MessageDialog dialog);
  // The shown question was answered or went away: the next one, if any, is shown.
  void next();

  std::mutex mutex_;
  bool showing_ = false;
  std::deque<std::pair<platform::Dialogs*, platform::MessageDialog>> waiting_;
};

}  // namespace quillo::shell
