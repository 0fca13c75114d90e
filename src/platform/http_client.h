#pragma once
// Blocking HTTP(S) requests, one exchange per call.
#include <chrono>
#include <string>

#include "result.h"

namespace quillo::platform {

struct HttpLimits {
  std::chrono::seconds connect_timeout{30};
  std::chrono::seconds total_timeout{120};
  long max_redirects = 5;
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
};

}  // namespace quillo::platform
