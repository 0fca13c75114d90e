#include "import_client.h"

#include <gtest/gtest.h>

#include <chrono>

#include "curl_http_client.h"
#include "item_printers.h"
#include "loopback_http_server.h"

namespace quillo::capture {
namespace {

using namespace std::chrono_literals;
using testing::HttpReply;
using testing::HttpRequest;
using testing::LoopbackHttpServer;
using testing::http_response;

// The machine's own HTTP client: these tests are about what crosses the wire.
platform::qt::CurlHttpClient http;

const ItemError kGeneric{ItemErrorCode::Import, "Couldn't read this page. Paste the text instead."};

ImportEndpoint endpoint_of(const LoopbackHttpServer& server) {
  return ImportEndpoint{server.url("/api/import"), 400ms, 400ms};
}

LoopbackHttpServer::Answer always(HttpReply reply) {
  return [reply](const HttpRequest&) { return reply; };
}

TEST(ImportClient, PostsTheAddressUnchangedAsCompactJson) {
  LoopbackHttpServer server(always({http_response(200, R"({"text":"Body text","title":"Page"})")}));
  const std::string address = " https://example.com/a b?q=\"x\"&y=\u00e9 ";
  const ItemOutcome outcome = import_page(http, endpoint_of(server), address, kCommandImportHint);
  EXPECT_EQ(outcome, ItemOutcome(TextItem{"Body text", "Page", address}));

  const std::vector<HttpRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/api/import");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(requests[0].headers.at("accept"), "*/*");
  EXPECT_EQ(requests[0].headers.count("expect"), 0u);
  EXPECT_EQ(requests[0].body, "{\"url\":\" https://example.com/a b?q=\\\"x\\\"&y=\u00e9 \"}");
}

TEST(ImportClient, StatusCodesDoNotDecideTheBodyDoes) {
  struct Case {
    int status;
    std::string body;
    ItemOutcome expected;
  };
  const Case cases[] = {
      {500, R"({"error":"Upstream timed out"})", ItemError{ItemErrorCode::Import, "Upstream timed out"}},
      {500, "<html>Internal Server Error</html>", kGeneric},
      {404, R"({"text":"Still a text"})", TextItem{"Still a text", "Still a text", "https://a.example"}},
      {200, "", kGeneric},
      {200, R"({"text":"a","text":"b"})", kGeneric},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    LoopbackHttpServer server(always({http_response(c.status, c.body)}));
    EXPECT_EQ(import_page(http, endpoint_of(server), "https://a.example", kCommandImportHint), c.expected);
  }
}

TEST(ImportClient, RedirectsAreFollowedUpToTenAndTheSourceStaysAsPassed) {
  const auto hops = [](int count) {
    return [count](const HttpRequest& request) {
      const int hop = request.path == "/api/import" ? 0 : std::stoi(request.path.substr(5));
      if (hop < count) return HttpReply{http_response(302, "", "Location: /hop/" + std::to_string(hop + 1) + "\r\n")};
      return HttpReply{http_response(200, R"({"text":"Arrived"})")};
    };
  };
  {
    LoopbackHttpServer server(hops(10));
    EXPECT_EQ(import_page(http, endpoint_of(server), "https://short.example/x", kCaptureImportHint),
              ItemOutcome(TextItem{"Arrived", "Arrived", "https://short.example/x"}));
    EXPECT_EQ(server.requests().size(), 11u);
  }
  {
    LoopbackHttpServer server(hops(11));
    EXPECT_EQ(import_page(http, endpoint_of(server), "https://short.example/x", kCaptureImportHint),
              ItemOutcome(ItemError{ItemErrorCode::Import, "Couldn't read this page. Select the text instead."}));
  }
}

TEST(ImportClient, RedirectsDoNotRestartTheHeadLimit) {
  // Each hop answers within the 400 ms head limit, but three of them cannot all fit in it.
  for (const char* location : {"Location", "location", "LOCATION"}) {
    SCOPED_TRACE(location);
    LoopbackHttpServer server([location](const HttpRequest& request) {
      const int hop = request.path == "/api/import" ? 0 : std::stoi(request.path.substr(5));
      if (hop < 3) {
        const std::string header = std::string(location) + ": /hop/" + std::to_string(hop + 1) + "\r\n";
        return HttpReply{http_response(307, "", header), 250ms};
      }
      return HttpReply{http_response(200, R"({"text":"Arrived"})"), 250ms};
    });
    EXPECT_EQ(import_page(http, endpoint_of(server), "https://a.example", kCommandImportHint), ItemOutcome(kGeneric));
    const std::size_t hops = server.requests().size();
    EXPECT_TRUE(hops >= 1 && hops < 4) << hops;
  }
}

TEST(ImportClient, TransportFailuresGiveTheGenericMessage) {
  int closed_port;
  {
    LoopbackHttpServer gone(always({}));
    closed_port = std::stoi(gone.url("").substr(17));
  }
  const ImportEndpoint refused{"http://127.0.0.1:" + std::to_string(closed_port) + "/api/import", 400ms, 400ms};
  EXPECT_EQ(import_page(http, refused, "https://a.example", kCommandImportHint), ItemOutcome(kGeneric));
  EXPECT_EQ(import_page(http, ImportEndpoint{"not a url at all", 400ms, 400ms}, "x", kCommandImportHint),
            ItemOutcome(kGeneric));

  LoopbackHttpServer cut(always({"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"text\":"}));
  EXPECT_EQ(import_page(http, endpoint_of(cut), "https://a.example", kCommandImportHint), ItemOutcome(kGeneric));
}

TEST(ImportClient, AServerThatNeverAnswersEndsAtTheHeadLimit) {
  LoopbackHttpServer server(always({"", 0ms, true}));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(import_page(http, endpoint_of(server), "https://a.example", kCommandImportHint), ItemOutcome(kGeneric));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 400ms);
  EXPECT_LT(took, 5s);
}

TEST(ImportClient, TheBodyLimitCountsAfreshFromTheHead) {
  // The head comes after 300 ms (within its 400 ms); the body never ends. Counting afresh, the
  // call ends near 700 ms; with one limit for both it would end at 400 ms.
  LoopbackHttpServer stalled(
      always({"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"text\":\"never fin", 300ms, true}));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(import_page(http, endpoint_of(stalled), "https://a.example", kCommandImportHint), ItemOutcome(kGeneric));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 700ms);

  // A slow but complete body within the limit is read.
  LoopbackHttpServer slow(always({http_response(200, R"({"text":"late"})"), 300ms}));
  EXPECT_EQ(import_page(http, endpoint_of(slow), "https://a.example", kCommandImportHint),
            ItemOutcome(TextItem{"late", "late", "https://a.example"}));
}

TEST(ImportClient, BodiesBeyondTheSizeLimitAreUnreadable) {
  const std::string text(3000, 'a');
  LoopbackHttpServer server(always({http_response(200, "{\"text\":\"" + text + "\"}")}));
  ImportEndpoint endpoint = endpoint_of(server);
  endpoint.body_size_limit = 2048;
  EXPECT_EQ(import_page(http, endpoint, "https://a.example", kCommandImportHint), ItemOutcome(kGeneric));
  endpoint.body_size_limit = 4096;
  EXPECT_EQ(import_page(http, endpoint, "https://a.example", kCommandImportHint),
            ItemOutcome(TextItem{text, text, "https://a.example"}));
}

TEST(ImportClient, TheProductEndpointIsTheImportOriginWithTheFixedPathAndThirtySeconds) {
  const ImportEndpoint product = product_import_endpoint();
  EXPECT_EQ(product.url, "http://127.0.0.1:47812/api/import");  // the loopback deployment of test builds
  EXPECT_EQ(product.head_limit, 30s);
  EXPECT_EQ(product.body_limit, 30s);
}

}  // namespace
}  // namespace quillo::capture
