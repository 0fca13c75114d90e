/*
 * Shows questions one at a time in the order their places were taken, whatever order they arrive
 * in. Each place reports once, with a question or a pass, and arrived_ holds it until turn_
 * reaches its number. The end of a shown question advances turn_ and pumps the line again. The
 * mutex guards this shared state.
 */
#include "question_line.h"

#include <functional>
#include <utility>

namespace quillo::shell {
namespace {

// The time a question is shown. It ends when the question is answered, or when the dialog goes
// away without an answer and takes its callback (and this) with it.
class Turn {
 public:
  explicit Turn(std::function<void()> end) : end_(std::move(end)) {}
  ~Turn() { end(); }
  void end() {
    // Emptied before the call, so an answer followed by destruction ends the turn only once.
    if (end_) std::exchange(end_, nullptr)();
  }

 private:
  std::function<void()> end_;
};

}  // namespace

// A place dropped unused still passes; otherwise the line would wait for its number forever.
QuestionLine::Place::~Place() { pass(); }

void QuestionLine::Place::ask(platform::Dialogs& dialogs, platform::MessageDialog dialog) {
  if (std::exchange(used_, true)) return;
  line_->arrive(number_, Question{&dialogs, std::move(dialog)});
}

void QuestionLine::Place::pass() {
  if (std::exchange(used_, true)) return;
  line_->arrive(number_, std::nullopt);
}

std::shared_ptr<QuestionLine::Place> QuestionLine::take_place() {
  std::lock_guard lock(mutex_);
  return std::make_shared<Place>(shared_from_this(), next_place_++);
}

void QuestionLine::arrive(std::uint64_t number, std::optional<Question> question) {
  std::unique_lock lock(mutex_);
  arrived_.emplace(number, std::move(question));
  pump(std::move(lock));
}

void QuestionLine::pump(std::unique_lock<std::mutex> lock) {
  while (!showing_) {
    auto next = arrived_.find(turn_);
    // With turn_ at 4, a question numbered 5 waits here until 4 arrives.
    if (next == arrived_.end()) return;
    std::optional<Question> question = std::move(next->second);
    arrived_.erase(next);
    if (!question) {
      ++turn_;
      continue;
    }
    showing_ = true;
    // Released before presenting, because a dialog that ends at once calls turn_ended, which takes
    // the same mutex.
    lock.unlock();
    auto turn = std::make_shared<Turn>([line = weak_from_this()] {
      if (auto alive = line.lock()) alive->turn_ended();
    });
    question->dialog.on_answer = [turn,
                                  answer = std::move(question->dialog.on_answer)](std::optional<std::size_t> button) {
      if (answer) answer(button);
      turn->end();
    };
    question->dialogs->present(std::move(question->dialog));
    return;
  }
}

void QuestionLine::turn_ended() {
  std::unique_lock lock(mutex_);
  showing_ = false;
  ++turn_;
  pump(std::move(lock));
}

}  // namespace quillo::shell
