#pragma once
// A one-connection-at-a-time HTTP server on 127.0.0.1 for the import client's tests: it records
// each request and answers with whatever bytes the test chooses, late or never if it likes.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillo::capture::testing {

struct HttpRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct HttpReply {
  std::string bytes;                      // sent as they are
  std::chrono::milliseconds delay{0};     // before the first byte
  bool hold_open = false;                 // keep the connection open afterwards, sending nothing more
};

// A complete response with a length and "Connection: close".
std::string http_response(int status, const std::string& body, const std::string& extra_headers = "");

class LoopbackHttpServer {
 public:
  using Answer = std::function<HttpReply(const HttpRequest&)>;
  explicit LoopbackHttpServer(Answer answer);
  ~LoopbackHttpServer();

  std::string url(const std::string& path) const;
  std::vector<HttpRequest> requests() const;
  // Every connection accepted, whether or not it sent a request.
  std::size_t connections() const { return connections_.load(); }

 private:
  void serve();
  void serve_connection(int fd);
  // Waits until `fd` is readable, the server stops, or `timeout` passes; true when readable.
  bool wait_readable(int fd, std::chrono::milliseconds timeout) const;

  Answer answer_;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  std::atomic<std::size_t> connections_{0};
  std::thread thread_;
};

}  // namespace quillo::capture::testing
