#include "curl_post.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "redirect_policy.h"

namespace quillo::platform::qt {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollSlice = std::chrono::milliseconds(50);

// What the callbacks see of one request: one hop of the exchange.
struct Hop {
  const PostLimits& limits;
  // Shared by every hop until the final head has arrived, then moved to the body limit.
  Clock::time_point& deadline;
  std::string body;
  bool body_too_large = false;
  // The head being received: its status and every Location header it gives.
  long status = 0;
  std::vector<std::string> locations;
  // A complete redirect head: the transfer stops there, its body is of no use.
  bool redirect_head = false;
};

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Header names come in any letter case ("Location", "location", "LOCATION").
bool starts_with_ignoring_case(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), line.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// Heads arrive line by line; a blank line ends one. An interim 1xx head is passed over; a 3xx
// head ends the request, to be judged by the caller; any other head is final and the deadline
// moves from the head limit to the body limit.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& hop = *static_cast<Hop*>(user);
  const std::string_view line(data, size * count);
  constexpr std::string_view kLocation = "location:";
  if (line.starts_with("HTTP/")) {
    const std::size_t space = line.find(' ');
    hop.status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    hop.locations.clear();
  } else if (starts_with_ignoring_case(line, kLocation)) {
    hop.locations.push_back(trimmed(line.substr(kLocation.size())));
  } else if (line == "\r\n" || line == "\n") {
    if (hop.status >= 300 && hop.status <= 399) {
      hop.redirect_head = true;
      return 0;  // ends the transfer with a write error
    }
    if (hop.status >= 200) hop.deadline = Clock::now() + hop.limits.body_limit;
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& hop = *static_cast<Hop*>(user);
  const std::size_t length = size * count;
  if (hop.body.size() + length > hop.limits.body_size_limit) {
    hop.body_too_large = true;
    return 0;  // ends the transfer with a write error
  }
  hop.body.append(data, length);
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

// Runs the transfer until it ends or the current deadline passes, and gives curl's result (a
// timeout when the deadline passed). The multi interface lets the deadline move when the head
// arrives and be checked at a fine grain.
CURLcode transfer(CURLM* multi, const Hop& hop) {
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) return CURLE_FAILED_INIT;
    if (running == 0) {
      int queued = 0;
      CURLMsg* message = curl_multi_info_read(multi, &queued);
      return message != nullptr && message->msg == CURLMSG_DONE ? message->data.result : CURLE_FAILED_INIT;
    }
    const auto left = hop.deadline - Clock::now();
    if (left <= Clock::duration::zero()) return CURLE_OPERATION_TIMEDOUT;
    const auto wait = std::min<Clock::duration>(left, kPollSlice);
    const int wait_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    if (curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr) != CURLM_OK) return CURLE_FAILED_INIT;
  }
}

PostFailure failure_of(CURLcode code, const Hop& hop) {
  if (hop.body_too_large || code == CURLE_FILESIZE_EXCEEDED) return PostFailure::TooLarge;
  if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT) {
    return PostFailure::Unreachable;
  }
  return PostFailure::Other;
}

// One request of the exchange, never following a redirect: a redirect head comes back as a hop
// with `redirect_head` set.
std::variant<CURLcode, long> request(const std::string& url, const std::string& content_type,
                                     const std::string* request_body, Hop& hop) {
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return CURLE_FAILED_INIT;
  std::unique_ptr<curl_slist, HeaderListDeleter> headers;
  CURL* handle = easy.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  if (request_body != nullptr) {
    headers.reset(curl_slist_append(nullptr, ("Content-Type: " + content_type).c_str()));
    if (!headers) return CURLE_FAILED_INIT;
    // curl would otherwise hold back bodies over 1 KiB for a "100 Continue" that plain servers never send.
    curl_slist_append(headers.get(), "Expect:");
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_body->size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request_body->c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  }
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  // An answer that announces more than the limit is refused before its body is read.
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(hop.limits.body_size_limit));
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &hop);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &hop);
  // Signals would reach whichever thread runs; the capture and the command pool both call here.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);

  if (curl_multi_add_handle(multi.get(), handle) != CURLM_OK) return CURLE_FAILED_INIT;
  const CURLcode code = transfer(multi.get(), hop);
  curl_multi_remove_handle(multi.get(), handle);
  if (hop.redirect_head) return hop.status;
  if (code != CURLE_OK) return code;
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace

PostResult curl_post(const std::string& url, const std::string& content_type, const std::string& request_body,
                     const PostLimits& limits) {
  Clock::time_point deadline = Clock::now() + limits.head_limit;
  std::string current = url;
  bool as_get = false;
  for (long redirects = 0;; ++redirects) {
    Hop hop{limits, deadline};
    const std::variant<CURLcode, long> outcome = request(current, content_type, as_get ? nullptr : &request_body, hop);
    if (const auto* code = std::get_if<CURLcode>(&outcome)) return failure_of(*code, hop);
    if (!hop.redirect_head) return HttpResponse{std::get<long>(outcome), std::move(hop.body)};
    const std::optional<RedirectHop> next = next_hop(url, current, hop.status, hop.locations);
    if (!next) return PostFailure::Other;
    if (redirects == limits.max_redirects) return PostFailure::TooManyRedirects;
    current = next->url;
    as_get = as_get || next->as_get;
  }
}

}  // namespace quillo::platform::qt
