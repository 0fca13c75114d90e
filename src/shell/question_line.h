#pragma once
// The pages' questions, one at a time and in the order they were asked: a question waits until
// every one asked before it was answered or went away. A page that asks thirty times at once
// would otherwise stack thirty dialogs over each other.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "dialogs.h"

namespace quillo::shell {

class QuestionLine : public std::enable_shared_from_this<QuestionLine> {
 public:
  // A place in the line, taken when the question is asked, before its text is known. A place
  // dropped without a question gives its turn to the next.
  class Place {
   public:
    Place(std::shared_ptr<QuestionLine> line, std::uint64_t number) : line_(std::move(line)), number_(number) {}
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place();
    // Presents `dialog` when its turn comes. Safe on any thread; once only, or `pass`.
    void ask(platform::Dialogs& dialogs, platform::MessageDialog dialog);
    // Gives the turn to the next place: there is no question after all.
    void pass();

   private:
    std::shared_ptr<QuestionLine> line_;
    std::uint64_t number_;
    bool used_ = false;
  };

  std::shared_ptr<Place> take_place();

 private:
  struct Question {
    platform::Dialogs* dialogs;
    platform::MessageDialog dialog;
  };
  // A place's question, or none when the place was given up.
  void arrive(std::uint64_t number, std::optional<Question> question);
  // Shows the next question if it is its turn and nothing is shown.
  void pump(std::unique_lock<std::mutex> lock);
  void turn_ended();

  std::mutex mutex_;
  std::uint64_t next_place_ = 0;
  std::uint64_t turn_ = 0;
  bool showing_ = false;
  std::map<std::uint64_t, std::optional<Question>> arrived_;
};

}  // namespace quillo::shell
