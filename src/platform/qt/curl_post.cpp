#include "curl_post.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace quillo::platform::qt {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollSlice = std::chrono::milliseconds(50);

// What the callbacks see of one exchange.
struct Exchange {
  const PostLimits& limits;
  Clock::time_point deadline;
  std::string body;
  bool body_too_large = false;
  // The head being received: its status and whether it names a redirect target.
  long status = 0;
  bool has_location = false;
};

bool is_followed_redirect(long status, bool has_location) {
  return has_location && (status == 301 || status == 302 || status == 303 || status == 307 || status == 308);
}

// Header names come in any letter case ("Location", "location", "LOCATION").
bool starts_with_ignoring_case(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), line.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// Heads arrive line by line; a blank line ends one. The deadline moves from the head limit to the
// body limit once the final head (not an interim 1xx, not a redirect that is followed) is complete.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    const std::size_t space = line.find(' ');
    exchange.status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    exchange.has_location = false;
  } else if (starts_with_ignoring_case(line, "location:")) {
    exchange.has_location = true;
  } else if (line == "\r\n" || line == "\n") {
    if (exchange.status >= 200 && !is_followed_redirect(exchange.status, exchange.has_location)) {
      exchange.deadline = Clock::now() + exchange.limits.body_limit;
    }
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  if (exchange.body.size() + length > exchange.limits.body_size_limit) {
    exchange.body_too_large = true;
    return 0;  // ends the transfer with a write error
  }
  exchange.body.append(data, length);
  return length;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Runs the transfer until it ends or the exchange's current deadline passes. The multi interface
// lets the deadline move when the head arrives and be checked at a fine grain.
bool transfer(CURLM* multi, Exchange& exchange) {
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) return false;
    if (running == 0) {
      int queued = 0;
      CURLMsg* message = curl_multi_info_read(multi, &queued);
      return message != nullptr && message->msg == CURLMSG_DONE && message->data.result == CURLE_OK;
    }
    const auto left = exchange.deadline - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    const auto wait = std::min<Clock::duration>(left, kPollSlice);
    const int wait_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    if (curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr) != CURLM_OK) return false;
  }
}

}  // namespace

Result<std::string> curl_post(const std::string& url, const std::string& content_type, const std::string& request_body,
                              const PostLimits& limits) {
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return Error{"cannot create an HTTP request"};
  std::unique_ptr<curl_slist, HeaderListDeleter> headers(
      curl_slist_append(nullptr, ("Content-Type: " + content_type).c_str()));
  if (!headers) return Error{"cannot create an HTTP request"};
  // curl would otherwise hold back bodies over 1 KiB for a "100 Continue" that plain servers never send.
  curl_slist_append(headers.get(), "Expect:");

  Exchange exchange{limits, Clock::now() + limits.head_limit, {}};
  CURL* handle = easy.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_body.size()));
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request_body.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, limits.max_redirects);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  // Signals would reach whichever thread runs; the capture and the command pool both call here.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);

  if (curl_multi_add_handle(multi.get(), handle) != CURLM_OK) return Error{"cannot start the HTTP request"};
  const bool done = transfer(multi.get(), exchange);
  curl_multi_remove_handle(multi.get(), handle);
  if (exchange.body_too_large) return Error{"the answer is larger than allowed"};
  if (!done) return Error{"no complete answer in time"};
  return std::move(exchange.body);
}


}  // namespace quillo::platform::qt
