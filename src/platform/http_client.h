#pragma once
// Blocking HTTP(S) requests, one exchange per call.
#include <chrono>
#include <cstddef>
#include <string>

#include "result.h"

namespace quillo::platform {

struct HttpLimits {
  std::chrono::seconds connect_timeout{30};
  std::chrono::seconds total_timeout{120};
  long max_redirects = 5;
};

// A POST's answer is read within two limits: one until the final response head has arrived,
// then a fresh one for the whole body.
struct PostLimits {
  std::chrono::milliseconds head_limit{30000};
  std::chrono::milliseconds body_limit{30000};
  // A larger body fails the request rather than exhausting memory within the time limits.
  std::size_t body_size_limit = 64u << 20;
  long max_redirects = 10;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // The whole answer of a GET, whatever its status; an error when no complete answer came
  // (refused connection, timeout, a body cut short).
  virtual Result<HttpResponse> get(const std::string& url, const HttpLimits& limits) = 0;
  // POSTs `body` and gives the answer's body whatever its status; an error when no complete
  // answer came within the limits. Safe on several threads at once.
  virtual Result<std::string> post(const std::string& url, const std::string& content_type, const std::string& body,
                                   const PostLimits& limits) = 0;
};

}  // namespace quillo::platform
