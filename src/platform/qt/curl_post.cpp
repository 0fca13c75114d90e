#include "curl_post.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace quillo::platform::qt {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollSlice = std::chrono::milliseconds(50);

// What the callbacks see of one exchange.
struct Exchange {
  const PostLimits& limits;
  const std::string& url;  // as requested: redirects are followed only within its origin
  Clock::time_point deadline;
  std::string body;
  bool body_too_large = false;
  // The head being received: its status and the redirect target it names, if any.
  long status = 0;
  std::optional<std::string> location;
};

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Scheme, host and port (the scheme's default when none is written), or nothing for an address
// curl cannot read.
std::optional<std::string> origin_of(CURLU* url) {
  std::string origin;
  for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, CURLU_DEFAULT_PORT) != CURLUE_OK) return std::nullopt;
    origin.append(value).push_back('|');
    curl_free(value);
  }
  return origin;
}

// A Location may be relative; it is resolved against the request's address as curl would.
bool same_origin(const std::string& base, const std::string& location) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return false;
  const std::optional<std::string> from = origin_of(url.get());
  if (curl_url_set(url.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) return false;
  const std::optional<std::string> to = origin_of(url.get());
  return from && to && *from == *to;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

bool is_followed_redirect(long status, const std::optional<std::string>& location) {
  return location && (status == 301 || status == 302 || status == 303 || status == 307 || status == 308);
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
// A redirect out of the request's origin ends the exchange before curl could follow it.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  constexpr std::string_view kLocation = "location:";
  if (line.starts_with("HTTP/")) {
    const std::size_t space = line.find(' ');
    exchange.status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    exchange.location.reset();
  } else if (starts_with_ignoring_case(line, kLocation)) {
    exchange.location = trimmed(line.substr(kLocation.size()));
  } else if (line == "\r\n" || line == "\n") {
    if (is_followed_redirect(exchange.status, exchange.location)) {
      if (!same_origin(exchange.url, *exchange.location)) return 0;  // ends the transfer with a write error
    } else if (exchange.status >= 200) {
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

// Runs the transfer until it ends or the exchange's current deadline passes, and gives curl's
// result (a timeout when the deadline passed). The multi interface lets the deadline move when
// the head arrives and be checked at a fine grain.
CURLcode transfer(CURLM* multi, Exchange& exchange) {
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) return CURLE_FAILED_INIT;
    if (running == 0) {
      int queued = 0;
      CURLMsg* message = curl_multi_info_read(multi, &queued);
      return message != nullptr && message->msg == CURLMSG_DONE ? message->data.result : CURLE_FAILED_INIT;
    }
    const auto left = exchange.deadline - Clock::now();
    if (left <= Clock::duration::zero()) return CURLE_OPERATION_TIMEDOUT;
    const auto wait = std::min<Clock::duration>(left, kPollSlice);
    const int wait_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    if (curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr) != CURLM_OK) return CURLE_FAILED_INIT;
  }
}

PostFailure failure_of(CURLcode code, const Exchange& exchange) {
  if (exchange.body_too_large || code == CURLE_FILESIZE_EXCEEDED) return PostFailure::TooLarge;
  if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT) {
    return PostFailure::Unreachable;
  }
  return PostFailure::Other;
}

}  // namespace

PostResult curl_post(const std::string& url, const std::string& content_type, const std::string& request_body,
                              const PostLimits& limits) {
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return PostFailure::Other;
  std::unique_ptr<curl_slist, HeaderListDeleter> headers(
      curl_slist_append(nullptr, ("Content-Type: " + content_type).c_str()));
  if (!headers) return PostFailure::Other;
  // curl would otherwise hold back bodies over 1 KiB for a "100 Continue" that plain servers never send.
  curl_slist_append(headers.get(), "Expect:");

  Exchange exchange{limits, url, Clock::now() + limits.head_limit, {}};
  CURL* handle = easy.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_body.size()));
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request_body.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, limits.max_redirects);
  // An answer that announces more than the limit is refused before its body is read.
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.body_size_limit));
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  // Signals would reach whichever thread runs; the capture and the command pool both call here.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);

  if (curl_multi_add_handle(multi.get(), handle) != CURLM_OK) return PostFailure::Other;
  const CURLcode code = transfer(multi.get(), exchange);
  curl_multi_remove_handle(multi.get(), handle);
  if (code != CURLE_OK) return failure_of(code, exchange);
  HttpResponse response;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(exchange.body);
  return response;
}


}  // namespace quillo::platform::qt
