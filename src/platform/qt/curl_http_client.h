#pragma once
#include "http_client.h"

namespace quillo::platform::qt {

// libcurl, one easy handle per request, limited to http and https.
class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient();
  Result<HttpResponse> get(const std::string& url, const HttpLimits& limits) override;
  Result<long> download(const std::string& url, const HttpLimits& limits, const std::string& path) override;
  PostResult post(const std::string& url, const std::string& content_type, const std::string& body,
                           const PostLimits& limits) override;
};

}  // namespace quillo::platform::qt
