#pragma once
// Blocking HTTP(S) requests, one exchange per call.
#include <chrono>
#include <cstddef>
#include <string>
#include <variant>

#include "result.h"

namespace quillo::platform {

struct HttpLimits {
  std::chrono::seconds connect_timeout{30};
  std::chrono::seconds total_timeout{120};
  long max_redirects = 5;
  // An answer that announces or sends more fails the request: memory or disk, not the server,
  // decides how much is read.
  std::size_t body_size_limit = 1u << 20;
};

// A POST's answer is read within two limits: one until the final response head has arrived,
// then a fresh one for the whole body.
struct PostLimits {
  std::chrono::milliseconds head_limit{30000};
  std::chrono::milliseconds body_limit{30000};
  // A larger body fails the request rather than exhausting memory within the time limits.
  std::size_t body_size_limit = 64u << 20;
  // Redirects (301, 302, 303, 307, 308 with one Location) are followed one at a time, only within
  // the origin of the request: a POST is never re-sent to another host, nor to anything but http
  // or https. Any other 3xx answer is a failure.
  long max_redirects = 3;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// Why a POST gave no answer.
enum class PostFailure {
  Unreachable,       // no connection to the host: offline, a name that does not resolve, nothing listening
  TooLarge,          // the answer announced or sent more than the size limit
  TooManyRedirects,  // more redirects than the limit, each of which could have been followed
  Other,             // any other transport failure, a refused redirect, or no complete answer in time
};

using PostResult = std::variant<HttpResponse, PostFailure>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // The whole answer of a GET, whatever its status; an error when no complete answer came
  // (refused connection, timeout, a body cut short, a body over the size limit).
  virtual Result<HttpResponse> get(const std::string& url, const HttpLimits& limits) = 0;
  // A GET whose body is written to the new file `path` instead of memory; its status, or an
  // error as for `get`. On an error the file may hold part of the body.
  virtual Result<long> download(const std::string& url, const HttpLimits& limits, const std::string& path) = 0;
  // POSTs `body` and gives the answer whatever its status; a failure when no complete answer
  // came within the limits. Safe on several threads at once.
  virtual PostResult post(const std::string& url, const std::string& content_type, const std::string& body,
                          const PostLimits& limits) = 0;
};

}  // namespace quillo::platform
