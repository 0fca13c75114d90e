#pragma once
// Work that must run on the main thread while the calling thread waits for its result.
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "app.h"

namespace quillo::platform {

// Runs `query` on the main thread and waits for its value; none when it could not run there
// (the event loop dropped it, for example because it is shutting down).
template <class T>
std::optional<T> query_on_main(AppHandle& app, std::function<T()> query) {
  if (app.on_main_thread()) return query();
  // Fulfilled by the query, or empty when the posted closure is destroyed without running.
  struct Reply {
    std::promise<std::optional<T>> promise;
    bool sent = false;
    ~Reply() {
      if (!sent) promise.set_value(std::nullopt);
    }
  };
  auto reply = std::make_shared<Reply>();
  std::future<std::optional<T>> answer = reply->promise.get_future();
  app.post_to_main_thread([reply, query = std::move(query)]() mutable {
    reply->promise.set_value(query());
    reply->sent = true;
  });
  reply.reset();
  return answer.get();
}

// Runs `work` on the main thread and waits until it is done; false when it could not run there.
inline bool run_on_main(AppHandle& app, std::function<void()> work) {
  return query_on_main<bool>(app, [&work] {
           work();
           return true;
         })
      .has_value();
}

}  // namespace quillo::platform
