/*
 * Runs one background thread that accepts a connection, reads one request, records it, asks the
 * test's callback for a reply and sends that before taking the next client. All blocking waits go
 * through wait_readable, which also watches a pipe. The destructor writes to that pipe to end
 * whichever wait is in progress. The recorded requests are shared with the test's thread under a
 * mutex, and the connection count is atomic.
 */
#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace quillo::capture::testing {
namespace {

// Applies to each wait for more bytes, not to the request as a whole.
constexpr auto kRequestPatience = std::chrono::milliseconds(5000);

// Expects the head without its closing blank line. The last header then has no line break after
// it, so the search returns npos and the loop ends. A repeated header keeps its last value.
HttpRequest parse_head(const std::string& head) {
  HttpRequest request;
  std::size_t line_end = head.find("\r\n");
  const std::string first = head.substr(0, line_end);
  const std::size_t space = first.find(' ');
  request.method = first.substr(0, space);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 6 - 3 - 1 = 2 characters
  // from position 4.
  request.path = first.substr(space + 1, first.find(' ', space + 1) - space - 1);
  while (line_end != std::string::npos && line_end + 2 < head.size()) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string line = head.substr(start, line_end - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    // Lower-case names let serve_connection find "content-length" however the client spelled it.
    // The unsigned parameter matters because tolower is undefined for negative values other than
    // EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
  }
  return request;
}

}  // namespace

// The length counts bytes, not characters. Each line in extra_headers must bring its own line
// break, because the blank line that ends the head follows directly.
std::string http_response(int status, const std::string& body, const std::string& extra_headers) {
  return "HTTP/1.1 " + std::to_string(status) + " Answer\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
}

LoopbackHttpServer::LoopbackHttpServer(Answer answer) : answer_(std::move(answer)) {
  listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is left at 0, so the system picks a free one and getsockname reads it back after the
  // bind. Clients can connect once listen succeeds, even before the thread reaches accept.
  if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listen_fd_, 16) != 0 || getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      pipe(stop_pipe_) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because serve uses the descriptors at once.
  thread_ = std::thread([this] { serve(); });
}

// The byte is never read from the pipe, so each later wait also sees the stop. The join comes
// before the closes so that the thread cannot use a closed descriptor.
LoopbackHttpServer::~LoopbackHttpServer() {
  const char stop = 1;
  (void)!write(stop_pipe_[1], &stop, 1);
  thread_.join();
  for (int fd : {listen_fd_, stop_pipe_[0], stop_pipe_[1]}) close(fd);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HttpRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// The stop outranks a ready descriptor. A timeout and a poll error both give false, and a hang-up
// counts as readable so that the following read can report the end.
bool LoopbackHttpServer::wait_readable(int fd, std::chrono::milliseconds timeout) const {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
  if (poll(fds, 2, static_cast<int>(timeout.count())) <= 0) return false;
  return (fds[1].revents & POLLIN) == 0 && (fds[0].revents & (POLLIN | POLLHUP)) != 0;
}

void LoopbackHttpServer::serve() {
  while (wait_readable(listen_fd_, std::chrono::hours(1))) {
    const int fd = accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    // Counted before any byte is read, so a client that connects and sends nothing is included.
    connections_.fetch_add(1);
    serve_connection(fd);
    close(fd);
  }
}

void LoopbackHttpServer::serve_connection(int fd) {
  std::string received;
  char buffer[65536];
  std::size_t head_end = std::string::npos;
  std::size_t wanted = 0;
  // Reads until the head, its four-byte separator and the announced body are in: a 40-byte head
  // with a length of 5 needs 49 bytes.
  while (head_end == std::string::npos || received.size() < head_end + 4 + wanted) {
    if (!wait_readable(fd, kRequestPatience)) return;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    received.append(buffer, static_cast<std::size_t>(n));
    // Searches everything received so far, since the separator may be split between two reads.
    if (head_end == std::string::npos && (head_end = received.find("\r\n\r\n")) != std::string::npos) {
      const HttpRequest head = parse_head(received.substr(0, head_end));
      auto length = head.headers.find("content-length");
      wanted = length == head.headers.end() ? 0 : std::stoul(length->second);
    }
  }
  HttpRequest request = parse_head(received.substr(0, head_end));
  request.body = received.substr(head_end + 4, wanted);
  {
    // Recorded before the reply goes out, so a client that has its answer can count on finding the
    // request. The lock is released before the callback runs, which may therefore call requests()
    // itself.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  const HttpReply reply = answer_(request);
  // A wait on the connection doubles as an interruptible sleep: the client sends nothing more.
  if (reply.delay.count() > 0 && wait_readable(fd, reply.delay) && read(fd, buffer, 1) <= 0) return;
  for (std::size_t sent = 0; sent < reply.bytes.size();) {
    // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed connection
    // into an error return instead of a signal that would end the test process.
    const ssize_t n = send(fd, reply.bytes.data() + sent, reply.bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
  if (reply.hold_open) {
    // Discards whatever arrives until the client closes, the server stops or an hour passes in
    // silence.
    while (wait_readable(fd, std::chrono::hours(1)) && read(fd, buffer, sizeof buffer) > 0) {
    }
  }
}

}  // namespace quillo::capture::testing
