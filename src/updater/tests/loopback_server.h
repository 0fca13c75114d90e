#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (a port of the system's choosing) that answers GET requests
// from a table of paths, for the update client's tests.
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quillo::updater::testing {

struct Route {
  int status = 200;
  std::string body;
  bool cut_short = false;  // announce more bytes than are sent, then close
  // The Content-Length announced in place of the body's size; none: no Content-Length at all, the
  // body ends when the connection closes.
  std::optional<std::optional<std::size_t>> announced;
};

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  std::string url(const std::string& path) const;
  void route(const std::string& path, Route route);
  // How many requests asked for `path`.
  std::size_t requests(const std::string& path);

 private:
  void serve();
  void answer(int client);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, std::size_t> requests_;
  std::thread thread_;
};

}  // namespace quillo::updater::testing
