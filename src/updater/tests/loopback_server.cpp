/*
 * Serves canned answers over real sockets from one background thread, which takes one connection
 * at a time, reads the request's header, looks up the path and closes. The route table and the
 * request counts are shared with the test's thread and guarded by a mutex.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quillo::updater::testing {
namespace {

void send_all(int client, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // send() may take just part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
    // gone away into an error instead of a signal that would end the test process.
    const ssize_t n = send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

LoopbackServer::LoopbackServer() {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The port is left at 0, so bind() picks a free one and getsockname() reads it back into
  // address.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because the thread uses the listener at once.
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  // The thread sees the flag after its current poll of at most 20 ms or its current answer; the
  // listener is closed after the join, when nobody polls it.
  stopping_ = true;
  thread_.join();
  close(listener_);
}

std::string LoopbackServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::route(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

std::size_t LoopbackServer::requests(const std::string& path) {
  std::lock_guard lock(mutex_);
  return requests_[path];
}

void LoopbackServer::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 20) <= 0) continue;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    answer(client);
    close(client);
  }
}

void LoopbackServer::answer(int client) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t path_start = request.find(' ') + 1;
  // For "GET /a HTTP/1.1" path_start is 4 and the next space is at 6, which gives "/a".
  const std::string path = request.substr(path_start, request.find(' ', path_start) - path_start);
  Route route{404, "not found"};
  {
    std::lock_guard lock(mutex_);
    ++requests_[path];
    // Copies the route, so sending needs no lock. Unknown paths are counted too and get the 404.
    if (auto it = routes_.find(path); it != routes_.end()) route = it->second;
  }
  // An explicit announcement takes precedence over cut_short. Otherwise a 10-byte body with
  // cut_short announces 1010 bytes, and the client sees the connection close early.
  const std::optional<std::size_t> announced =
      route.announced ? *route.announced : route.body.size() + (route.cut_short ? 1000 : 0);
  const std::string length = announced ? "Content-Length: " + std::to_string(*announced) + "\r\n" : "";
  send_all(client, "HTTP/1.1 " + std::to_string(route.status) + " Status\r\n" + length + "Connection: close\r\n\r\n" +
                       route.body);
}

}  // namespace quillo::updater::testing
