/*
 * Drives import_page with the real curl client against small HTTP servers on the loopback
 * interface, so requests, redirects and time limits are tested as they cross the wire. A test
 * scripts the server's answer, imports an address, then compares the outcome and often the
 * requests the server recorded. The cases cover the request itself, which answers count as an
 * article, how far redirects are followed, and how broken, slow or oversized answers end. Limits
 * are measured in real time, so those checks use bounds rather than exact values.
 */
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

// The closing sentence is the hint passed to import_page: kCommandImportHint ends in "Paste the
// text instead.", while kCaptureImportHint ends in "Select the text instead."
const ItemError kGeneric{ItemErrorCode::Import, "Couldn't read this page. Paste the text instead."};

// Both limits are 400 ms, so a test that has to run into one stays short. The size limit keeps its
// default unless a test sets it.
ImportEndpoint endpoint_of(const LoopbackHttpServer& server) {
  return ImportEndpoint{server.url("/api/import"), 400ms, 400ms};
}

// The reply is captured by value because the server calls the answer after this function has
// returned.
LoopbackHttpServer::Answer always(HttpReply reply) {
  return [reply](const HttpRequest&) { return reply; };
}

TEST(ImportClient, PostsTheAddressUnchangedAsCompactJson) {
  LoopbackHttpServer server(always({http_response(200, R"({"text":"Body text","title":"Page"})")}));
  // Outer spaces, an inner space, quotes and a non-ASCII letter: in the body only the quotes are
  // escaped, the letter goes out as raw UTF-8, and nothing is trimmed. The item's source is this
  // same string.
  const std::string address = " https://example.com/a b?q=\"x\"&y=\u00e9 ";
  const ItemOutcome outcome = import_page(http, endpoint_of(server), address, kCommandImportHint);
  EXPECT_EQ(outcome, ItemOutcome(TextItem{"Body text", "Page", address}));

  const std::vector<HttpRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/api/import");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(requests[0].headers.at("accept"), "*/*");
  // An Expect header would ask the server for an interim 100 answer before the body is sent.
  EXPECT_EQ(requests[0].headers.count("expect"), 0u);
  EXPECT_EQ(requests[0].body, "{\"url\":\" https://example.com/a b?q=\\\"x\\\"&y=\u00e9 \"}");
}

TEST(ImportClient, OnlyASuccessfulAnswerGivesTheArticle) {
  struct Case {
    int status;
    std::string body;
    ItemOutcome expected;
  };
  // Without a title in the answer, the title is made from the text, hence "An article" twice. Any
  // status outside the successes fails, whatever the body says, and an "error" string replaces the
  // generic message. An empty body and a repeated "text" key fail even with status 200.
  const Case cases[] = {
      {200, R"({"text":"An article"})", TextItem{"An article", "An article", "https://a.example"}},
      {203, R"({"text":"An article"})", TextItem{"An article", "An article", "https://a.example"}},
      // A failed answer is never the article, even with one in its body; the service's own error
      // text, when it gives one, says why.
      {500, R"({"text":"An article"})", kGeneric},
      {404, R"({"text":"Still a text","title":"Not found"})", kGeneric},
      {500, R"({"text":"An article","error":"Upstream timed out"})", ItemError{ItemErrorCode::Import, "Upstream timed out"}},
      {500, R"({"error":"Upstream timed out"})", ItemError{ItemErrorCode::Import, "Upstream timed out"}},
      {500, "<html>Internal Server Error</html>", kGeneric},
      {200, "", kGeneric},
      {200, R"({"text":"a","text":"b"})", kGeneric},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    LoopbackHttpServer server(always({http_response(c.status, c.body)}));
    EXPECT_EQ(import_page(http, endpoint_of(server), "https://a.example", kCommandImportHint), c.expected);
  }
}

// The hop number of a request path: "/api/import" is 0, "/hop/N" is N.
int hop_of(const HttpRequest& request) {
  // "/hop/" is five characters, so "/hop/2" gives "2". Paths other than these two forms are not
  // expected: std::stoi throws when no number follows.
  return request.path == "/api/import" ? 0 : std::stoi(request.path.substr(5));
}

TEST(ImportClient, RedirectsAreFollowedUpToThreeWithinTheOriginAndTheSourceStaysAsPassed) {
  // Builds a server that redirects until the hop number reaches count, then answers with the
  // article. With count 3 the requests are /api/import, /hop/1, /hop/2 and /hop/3: one original
  // and three redirects.
  const auto hops = [](int count) {
    return [count](const HttpRequest& request) {
      const int hop = hop_of(request);
      if (hop < count) return HttpReply{http_response(307, "", "Location: /hop/" + std::to_string(hop + 1) + "\r\n")};
      return HttpReply{http_response(200, R"({"text":"Arrived"})")};
    };
  };
  {
    LoopbackHttpServer server(hops(3));
    EXPECT_EQ(import_page(http, endpoint_of(server), "https://short.example/x", kCaptureImportHint),
              ItemOutcome(TextItem{"Arrived", "Arrived", "https://short.example/x"}));
    const std::vector<HttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[3].method, "POST");
    EXPECT_EQ(requests[3].body, R"({"url":"https://short.example/x"})");
  }
  {
    // The fourth request, /hop/3, is answered with one more redirect. That one is not followed, so
    // the server still sees four requests, and the message names the redirects as the cause.
    LoopbackHttpServer server(hops(4));
    EXPECT_EQ(import_page(http, endpoint_of(server), "https://short.example/x", kCaptureImportHint),
              ItemOutcome(ItemError{ItemErrorCode::Import,
                                    "Couldn't read this page. The import service redirected "
                                    "too many times. Select the text instead."}));
    EXPECT_EQ(server.requests().size(), 4u);
  }
  {
    // A redirect to itself ends by the same count as a chain of different addresses: four
    // requests, then the error.
    LoopbackHttpServer loop([](const HttpRequest&) {
      return HttpReply{http_response(302, "", "Location: /api/import\r\n")};
    });
    EXPECT_EQ(import_page(http, endpoint_of(loop), "https://a.example", kCommandImportHint),
              ItemOutcome(ItemError{ItemErrorCode::Import,
                                    "Couldn't read this page. The import service redirected "
                                    "too many times. Paste the text instead."}));
    EXPECT_EQ(loop.requests().size(), 4u);
  }
}

TEST(ImportClient, EachRedirectGoesToTheExactAddressItNamesWithTheMethodItsStatusCalls) {
  // 307 and 308 send the same POST again; 301, 302 and 303 ask with a GET, as browsers do.
  const std::pair<int, const char*> cases[] = {{301, "GET"}, {302, "GET"}, {303, "GET"}, {307, "POST"}, {308, "POST"}};
  for (const auto& [status, method] : cases) {
    SCOPED_TRACE(status);
    LoopbackHttpServer server([status = status](const HttpRequest& request) {
      if (request.path == "/api/import") {
        // A relative address with an escape and a fragment. Resolved against /api/import it
        // becomes /api/next/a%20b?q=1: the last path segment is replaced, the %20 stays as
        // written, and the fragment is not sent.
        return HttpReply{http_response(status, "", "Location: next/a%20b?q=1#part\r\n")};
      }
      return HttpReply{http_response(200, R"({"text":"Arrived"})")};
    });
    EXPECT_EQ(import_page(http, endpoint_of(server), "https://a.example", kCommandImportHint),
              ItemOutcome(TextItem{"Arrived", "Arrived", "https://a.example"}));
    const std::vector<HttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/api/next/a%20b?q=1");
    EXPECT_EQ(requests[1].method, method);
    // The repeated POST carries the same JSON again; a GET carries no body.
    EXPECT_EQ(requests[1].body, std::string(method) == "POST" ? R"({"url":"https://a.example"})" : "");
  }
}

TEST(ImportClient, OtherRedirectAnswersAndAmbiguousLocationsAreFailuresThatReachNobodyElse) {
  LoopbackHttpServer elsewhere(always({http_response(200, R"({"text":"Someone else's answer"})")}));
  // Points to a second server holding a valid article, so following it by mistake would show both
  // in the outcome and in that server's connection count.
  const std::string away = "Location: " + elsewhere.url("/api/import") + "\r\n";
  struct Case {
    int status;
    std::string headers;
  };
  // Statuses 300, 305, 306 and 399 are not followed even with a Location. In the last case both
  // addresses lie within the origin, so it is the second header alone that makes the answer fail.
  const Case cases[] = {
      {300, away},
      {305, away},
      {306, away},
      {399, away},
      {304, ""},
      {302, ""},  // nothing to follow
      // Two Location headers: whichever one a client picked, the answer is not one address.
      {302, away + "Location: /api/other\r\n"},
      {307, away + "Location: /api/other\r\n"},
      {307, "Location: /api/other\r\n" + away},
      {308, "Location: /api/one\r\nLocation: /api/other\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.headers);
    LoopbackHttpServer server(always({http_response(c.status, R"({"text":"Moved"})", c.headers)}));
    EXPECT_EQ(import_page(http, endpoint_of(server), "https://a.example", kCommandImportHint), ItemOutcome(kGeneric));
    EXPECT_EQ(server.requests().size(), 1u);
  }
  EXPECT_EQ(elsewhere.connections(), 0u);
}

TEST(ImportClient, ARedirectOutOfTheOriginIsRefusedUnfollowed) {
  // Another origin (another port of the same host) with an article, and a listener standing in
  // for any other protocol: neither may be reached.
  LoopbackHttpServer elsewhere(always({http_response(200, R"({"text":"Someone else's answer"})")}));
  LoopbackHttpServer ftp(always({"220 ready\r\n", 0ms, true}));
  const std::string ftp_address = "ftp://" + ftp.url("/x").substr(7);
  const std::string elsewhere_address = elsewhere.url("/api/import");
  // The second form, "//host:port/path", names no scheme and takes over that of the request. It
  // looks relative but still leads to another port, which makes it another origin.
  for (const std::string& location :
       {elsewhere_address, "//" + elsewhere_address.substr(7), ftp_address, std::string("file:///etc/passwd")}) {
    SCOPED_TRACE(location);
    // One status that would turn into a GET and one that would repeat the POST: the origin rule
    // holds for both.
    for (int status : {302, 307}) {
      LoopbackHttpServer server(always({http_response(status, R"({"text":"Moved"})", "Location: " + location + "\r\n")}));
      EXPECT_EQ(import_page(http, endpoint_of(server), "https://a.example", kCommandImportHint), ItemOutcome(kGeneric));
      EXPECT_EQ(server.requests().size(), 1u);
    }
  }
  EXPECT_EQ(elsewhere.connections(), 0u);
  EXPECT_EQ(ftp.connections(), 0u);
}

TEST(ImportClient, RedirectsDoNotRestartTheHeadLimit) {
  // Each hop answers within the 400 ms head limit, but three of them cannot all fit in it.
  for (const char* location : {"Location", "location", "LOCATION"}) {
    SCOPED_TRACE(location);
    LoopbackHttpServer server([location](const HttpRequest& request) {
      const int hop = hop_of(request);
      // Each answer takes 250 ms, so the first redirect arrives after about 250 ms and the second
      // would come at about 500 ms, past the 400 ms that cover the whole chain.
      if (hop < 3) {
        const std::string header = std::string(location) + ": /hop/" + std::to_string(hop + 1) + "\r\n";
        return HttpReply{http_response(307, "", header), 250ms};
      }
      return HttpReply{http_response(200, R"({"text":"Arrived"})"), 250ms};
    });
    EXPECT_EQ(import_page(http, endpoint_of(server), "https://a.example", kCommandImportHint), ItemOutcome(kGeneric));
    const std::size_t hops = server.requests().size();
    // How many requests get through depends on timing, so a range is accepted. Four would mean
    // that the limit had started again with a redirect.
    EXPECT_TRUE(hops >= 1 && hops < 4) << hops;
  }
}

TEST(ImportClient, TransportFailuresGiveTheGenericMessageOrNameTheConnection) {
  int closed_port;
  {
    // The server lives only within this block: its port was just in use and has no listener once
    // the block ends, which makes a refused connection likely without a fixed port number.
    LoopbackHttpServer gone(always({}));
    closed_port = std::stoi(gone.url("").substr(17));
  }
  // Nothing to connect to is what being offline looks like from here: the message names the
  // connection.
  const ImportEndpoint refused{"http://127.0.0.1:" + std::to_string(closed_port) + "/api/import", 400ms, 400ms};
  EXPECT_EQ(import_page(http, refused, "https://a.example", kCommandImportHint),
            ItemOutcome(ItemError{ItemErrorCode::Import, "Reconnect to import an article."}));
  // An address that can't be parsed never gets as far as connecting, so it gives the generic
  // message and not the one about reconnecting.
  EXPECT_EQ(import_page(http, ImportEndpoint{"not a url at all", 400ms, 400ms}, "x", kCommandImportHint),
            ItemOutcome(kGeneric));

  // The head announces 100 bytes but only the eight of {"text": follow before the connection
  // closes. The import fails because the body was cut short.
  LoopbackHttpServer cut(always({"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"text\":"}));
  EXPECT_EQ(import_page(http, endpoint_of(cut), "https://a.example", kCommandImportHint), ItemOutcome(kGeneric));
}

TEST(ImportClient, AServerThatNeverAnswersEndsAtTheHeadLimit) {
  // Nothing is sent and the connection stays open, so only the time limit can end the call.
  LoopbackHttpServer server(always({"", 0ms, true}));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(import_page(http, endpoint_of(server), "https://a.example", kCommandImportHint), ItemOutcome(kGeneric));
  const auto took = std::chrono::steady_clock::now() - start;
  // The lower bound shows that the limit was waited out rather than the call failing early; the
  // upper one is wide, to leave room for a busy machine.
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
  // 300 ms until the head plus a full 400 ms for the body.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 700ms);

  // A slow but complete body within the limit is read.
  LoopbackHttpServer slow(always({http_response(200, R"({"text":"late"})"), 300ms}));
  EXPECT_EQ(import_page(http, endpoint_of(slow), "https://a.example", kCommandImportHint),
            ItemOutcome(TextItem{"late", "late", "https://a.example"}));
}

TEST(ImportClient, AnswersTooLargeForAnArticleAreRefusedUnread) {
  const ItemError too_large{ItemErrorCode::Import,
                            "This article is longer than 250,000 characters. Paste the text instead."};
  const std::string text(3000, 'a');
  {
    // The JSON around the 3,000 letters adds 11 bytes, making 3,011: over the first limit of 2,048
    // and under the second of 4,096. The text is a single word, so the title made from it is not
    // shortened.
    LoopbackHttpServer server(always({http_response(200, "{\"text\":\"" + text + "\"}")}));
    ImportEndpoint endpoint = endpoint_of(server);
    endpoint.body_size_limit = 2048;
    EXPECT_EQ(import_page(http, endpoint, "https://a.example", kCommandImportHint), ItemOutcome(too_large));
    endpoint.body_size_limit = 4096;
    EXPECT_EQ(import_page(http, endpoint, "https://a.example", kCommandImportHint),
              ItemOutcome(TextItem{text, text, "https://a.example"}));
  }
  // Announced: refused on the head, while the body has not even begun.
  LoopbackHttpServer announced(always({"HTTP/1.1 200 OK\r\nContent-Length: 60000000\r\n\r\n", 0ms, true}));
  // The announced 60,000,000 bytes exceed the default limit. The message about length, not the
  // generic one, shows that the refusal came from the head and not from waiting for a body that
  // never starts.
  EXPECT_EQ(import_page(http, endpoint_of(announced), "https://a.example", kCommandImportHint), ItemOutcome(too_large));
  // Unannounced: refused once the stream passes the product's limit, well before its end.
  LoopbackHttpServer streamed(always({"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"text\":\"" +
                                      std::string(16u << 20, 'a') + "\"}"}));
  // Without a Content-Length, the size is known only by counting what arrives. The body holds
  // 16,777,216 letters, and the product's size limit is combined here with the test server's
  // address and short time limits.
  ImportEndpoint endpoint = endpoint_of(streamed);
  endpoint.body_size_limit = product_import_endpoint().body_size_limit;
  EXPECT_EQ(import_page(http, endpoint, "https://a.example", kCommandImportHint), ItemOutcome(too_large));
}

// Fixes the values that the other tests replace with their own address and 400 ms limits, so a
// change to the product's endpoint or waiting times shows up here.
TEST(ImportClient, TheProductEndpointIsTheImportOriginWithTheFixedPathAndThirtySeconds) {
  const ImportEndpoint product = product_import_endpoint();
  EXPECT_EQ(product.url, "http://127.0.0.1:47812/api/import");  // the loopback deployment of test builds
  EXPECT_EQ(product.head_limit, 30s);
  EXPECT_EQ(product.body_limit, 30s);
}

}  // namespace
}  // namespace quillo::capture
