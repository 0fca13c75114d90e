#include "question_line.h"

namespace quillo::shell {
namespace {

// The time a question is shown. It ends when the question is answered, or when the dialog goes
// away without an answer and takes its callback (and this) with it.
class Turn {
 public:
  explicit Turn(std::function<void()> end) : end_(std::move(end)) {}
  ~Turn() { end(); }
  void end() {
    if (end_) std::exchange(end_, nullptr)();
  }

 private:
  std::function<void()> end_;
};

}  // namespace

void QuestionLine::ask(platform::Dialogs& dialogs, platform::MessageDialog dialog) {
  {
    std::lock_guard lock(mutex_);
    if (showing_) {
      waiting_.emplace_back(&dialogs, std::move(dialog));
      return;
    }
    showing_ = true;
  }
  show(dialogs, std::move(dialog));
}

void QuestionLine::show(platform::Dialogs& dialogs, platform::MessageDialog dialog) {
  auto turn = std::make_shared<Turn>([line = weak_from_this()] {
    if (auto alive = line.lock()) alive->next();
  });
  dialog.on_answer = [turn, answer = std::move(dialog.on_answer)](std::optional<std::size_t> button) {
    if (answer) answer(button);
    turn->end();
  };
  dialogs.present(std::move(dialog));
}

void QuestionLine::next() {
  std::pair<platform::Dialogs*, platform::MessageDialog> waiting;
  {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      showing_ = false;
      return;
    }
    waiting = std::move(waiting_.front());
    waiting_.pop_front();
  }
  show(*waiting.first, std::move(waiting.second));
}

}  // namespace quillo::shell
