#pragma once
// A POST through libcurl's multi interface, so that its time limit can move from the response
// head to the body once the final head has arrived. Redirects are followed here, one request at a
// time, never by libcurl.
#include <string>

#include "http_client.h"

namespace quillo::platform::qt {

PostResult curl_post(const std::string& url, const std::string& content_type, const std::string& request_body,
                              const PostLimits& limits);

}  // namespace quillo::platform::qt
