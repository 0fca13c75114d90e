#pragma once
// One command call from a page, answered exactly once.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace quillo::platform {

// What crosses the page bridge. Objects keep their keys in the order they were written: the
// pages receive payloads such as {"text","title","source"} exactly as documented.
using Json = nlohmann::ordered_json;

// The compact text of a value bound for a page. Strings may hold bytes from anywhere (a page's
// malformed argument quoted in an error, a captured selection): invalid UTF-8 becomes U+FFFD
// instead of an exception in the middle of a reply.
inline std::string page_json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

class Responder {
 public:
  using Send = std::function<void(bool ok, const Json& value)>;

  explicit Responder(Send send) : state_(std::make_shared<State>(std::move(send))) {}

  void resolve(const Json& value) const { state_->answer(true, value); }
  void reject(const Json& error) const { state_->answer(false, error); }
  bool answered() const { return state_->answered.load(); }
  // Leaves the call without an answer: the process is about to end and nobody will read it.
  void abandon() const { state_->answered.store(true); }

 private:
  struct State {
    explicit State(Send s) : send(std::move(s)) {}
    // A call whose every copy was dropped unanswered still settles the page's promise.
    ~State() { answer(false, "command dropped without an answer"); }
    void answer(bool ok, const Json& value) {
      if (answered.exchange(true)) return;
      if (send) send(ok, value);
    }
    Send send;
    std::atomic<bool> answered{false};
  };
  std::shared_ptr<State> state_;
};

struct Invocation {
  std::string window_label;
  std::string command;
  std::string args_json;  // the one argument object as the page sent it
  Responder responder;
};

}  // namespace quillo::platform
