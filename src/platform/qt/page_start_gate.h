#pragma once
// Holds back main-thread work until every window's page has been answered its document.
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace quillo::platform::qt {

class PageStartGate {
 public:
  using Queue = std::function<void(std::function<void()>)>;

  // `queue` hands a task to the event loop for a later turn.
  explicit PageStartGate(Queue queue) : queue_(std::move(queue)) {}

  void expect_document(const std::string& path) { pending_.insert(path); }
  // Either ends the wait for that page: its document was answered, or its load ended without one.
  void document_answered(const std::string& path);
  void run_after(std::function<void()> task);

 private:
  Queue queue_;
  std::set<std::string> pending_;
  std::vector<std::function<void()>> held_;
};

}  // namespace quillo::platform::qt
