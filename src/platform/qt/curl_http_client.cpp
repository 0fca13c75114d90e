/*
 * Blocking HTTP requests over libcurl. `get` and `download` share one transfer routine and differ
 * only in the sink that takes the body: a string or a new file. The sink also enforces the size
 * limit and remembers whether it was passed. An HTTP status such as 404 is returned as a value;
 * errors mean that the transfer or the storing of its body failed.
 */
#include "curl_http_client.h"

#include "curl_post.h"

#include <curl/curl.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

namespace quillo::platform::qt {
namespace {

// Where a GET's body goes, and how much of it may come.
struct Sink {
  std::size_t limit;
  std::size_t received = 0;
  bool too_large = false;
  std::function<bool(const char*, std::size_t)> write;
};

// libcurl calls this for each piece of the body and aborts when the result differs from the length
// offered. With a limit of 10 and 8 bytes received, a piece of 4 is dropped whole; a piece of 2
// still fits.
std::size_t take_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<Sink*>(user);
  const std::size_t length = size * count;
  if (sink.received + length > sink.limit) {
    sink.too_large = true;
    return 0;  // ends the transfer with a write error
  }
  sink.received += length;
  return sink.write(data, length) ? length : 0;
}

Result<long> perform_get(const std::string& url, const HttpLimits& limits, Sink& sink) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return Error{"cannot create an HTTP request"};
  char message[CURL_ERROR_SIZE] = {};
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, message);
  // Set for the first URL and for redirects alike, so an answer cannot lead to another scheme such
  // as file.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, limits.max_redirects);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(limits.total_timeout.count()));
  // An answer that announces more than the limit is refused before its body is read.
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.body_size_limit));
  // Signals cannot reach the thread that set an alarm; the timeouts are handled without them.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, take_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  const CURLcode code = curl_easy_perform(handle);
  // Tested before the general failure: a refusal by take_body comes back as a plain write error,
  // which would hide the real cause.
  if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    return Error{"the answer is larger than " + std::to_string(limits.body_size_limit) + " bytes"};
  }
  // The buffer starts out empty, so an empty message means libcurl left no details and the code's
  // generic text is used.
  if (code != CURLE_OK) return Error{message[0] != '\0' ? std::string(message) : curl_easy_strerror(code)};
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
  // curl_global_init is not safe to run while other threads use libcurl, so it runs once here,
  // before any request.
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Result<HttpResponse> CurlHttpClient::get(const std::string& url, const HttpLimits& limits) {
  HttpResponse response;
  // The lambda refers to the local response, which outlives the transfer because perform_get
  // returns only when it is over.
  Sink sink{limits.body_size_limit, 0, false, [&response](const char* data, std::size_t length) {
              response.body.append(data, length);
              return true;
            }};
  Result<long> status = perform_get(url, limits, sink);
  if (!status) return Error{status.error()};
  response.status = *status;
  return response;
}

Result<long> CurlHttpClient::download(const std::string& url, const HttpLimits& limits, const std::string& path) {
  // The "x" makes opening fail when the path already exists, so no existing file is overwritten.
  std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wbx"), std::fclose);
  if (!file) return Error{"cannot create " + path};
  Sink sink{limits.body_size_limit, 0, false, [&file](const char* data, std::size_t length) {
              return std::fwrite(data, 1, length, file.get()) == length;
            }};
  Result<long> status = perform_get(url, limits, sink);
  // Buffered bytes may fail to reach the disk only at this point, so the result counts. `release`
  // keeps the deleter from closing twice, and an earlier transfer error takes precedence. A
  // partial file is left in place after a failure.
  if (std::fclose(file.release()) != 0 && status) return Error{"cannot write " + path};
  return status;
}

PostResult CurlHttpClient::post(const std::string& url, const std::string& content_type,
                                         const std::string& body, const PostLimits& limits) {
  return curl_post(url, content_type, body, limits);
}

}  // namespace quillo::platform::qt
