/*
 * Drives an HttpCommunicator through support::Client against nginx and scripted servers, and
 * checks both the requests that arrive there and the sizes, bodies and error records that come
 * back. Where a test walks through a table, each row gets clients of its own, so that an earlier
 * row's error record cannot pass for its own. Failures are mostly compared as text, "type T, code
 * C" with a message where there is one, and "type 0, code 0" stands for an empty record. Some
 * tests speed up the platform clock to make timeouts and waits short, and the closing tests let a
 * second thread end a transfer.
 */
#include "download/library/http/http_communicator.h"

#include <gmock/gmock.h>

#include <future>

#include "download/download_log.h"
#include "download/library/http/client.h"
#include "support/bytes.h"
#include "support/eventually.h"
#include "support/peers/nginx.h"
#include "support/peers/scripted_server.h"
#include "support/sandbox.h"

using JHSHTTPCommunicator::HttpCommunicator;
using JHSHTTPCommunicator::ReadResult;
using platform::Clock;
using support::always;
using support::Client;
using support::Reply;
using support::Request;
using support::ScriptedServer;

namespace {

std::string field(const Client& client, const std::string& name) {
  // The starting value is one that no test expects, so a field that the response lacks has to
  // clear the caller's string, not leave it untouched.
  std::string value = "stale";
  client.communicator.getResponseHeaderValue(name, value);
  return value;
}

/// `reply` with its "Content-Length" field twice.
Reply namingItsLengthTwice(Reply reply) {
  const std::string length = std::to_string(reply.body.size());
  reply.fields.insert(reply.fields.end(), {{"Content-Length", length}, {"Content-Length", length}});
  return reply;
}

TEST(HttpCommunicator, ProbesAFileAndReadsItsRangesOverTls) {
  const support::Certificate certificate(support::scratchPath("certificate"));
  // OpenSSL reads its trusted certificates from the file that SSL_CERT_FILE names, so this has to
  // be set before the client first connects.
  support::setEnvironment("SSL_CERT_FILE", certificate.file);
  support::Nginx nginx(support::scratchPath("nginx"), certificate);
  const std::string bytes = support::randomBytes(1'000'000);
  // Swaps the five letters of "https" for capitals, so the test also shows that the case of the
  // scheme does not matter.
  Client client("HTTPS" + nginx.serve("a file", bytes).substr(5));

  std::uint64_t size = 0;
  ASSERT_TRUE(client.communicator.getRemoteFileSize(size));
  EXPECT_EQ(size, bytes.size());
  EXPECT_NE(field(client, "etag"), "");
  EXPECT_EQ(field(client, "Missing"), "");
  // The probe asks for the last two bytes of the size it is given, here 999998 to 999999, as the
  // recorded range confirms below.
  EXPECT_TRUE(client.communicator.checkByteRangeAcceptanceByServer(size, /*sendHead=*/false));

  client.renew();
  // Both ends of the range are included: 10 to 500,009 makes 500,009 - 10 + 1 = 500,000 bytes.
  ASSERT_TRUE(client.communicator.initHttpDownload(10, 500'009));
  ASSERT_TRUE(client.communicator.initHttpDownload(0, 0));  // the first one stands
  EXPECT_TRUE(client.readBody() == bytes.substr(10, 500'000));
  // The body is already at its end, so a further read gives no bytes and no error, and the text of
  // the empty record comes back instead.
  EXPECT_EQ(client.readBody(), "type 0, code 0");
  client.communicator.closeStream();
  // The status and the fields of the response outlive the stream that brought them.
  EXPECT_EQ(client.communicator.responseStatus(), platform::HttpStatus::PartialContent);
  EXPECT_EQ(field(client, "Content-Range"), "bytes 10-500009/1000000");

  // A request may show up in the server's record later than its response does in the client, so
  // the count is awaited before anything is indexed. Three are the HEAD, the probe and a single
  // GET: the second initHttpDownload sent nothing.
  ASSERT_TRUE(support::eventually([&] { return nginx.requests().size() == 3; }));
  EXPECT_EQ(nginx.requests()[0].method, "HEAD");
  EXPECT_EQ(nginx.requests()[1].range, "bytes=999998-999999");
}

TEST(HttpCommunicator, BuildsUrlsThatNameTheSameResource) {
  // A port is dropped only if it is the default of its own scheme, so 443 stays with http. A
  // percent sign is kept when two hexadecimal digits follow it and becomes %25 otherwise, which
  // keeps escaped text from being escaped twice: "b%20c" stays, "%4" turns into "%254". Other
  // bytes that a URL cannot hold are escaped one by one.
  const std::pair<const char*, const char*> cases[] = {
      {"https://h:443/a", "https://h/a"},
      {"http://h:80/a", "http://h/a"},
      {"http://h:443/a", "http://h:443/a"},
      {"https://[::1]:8080/a", "https://[::1]:8080/a"},
      {"https://h/a b%20c", "https://h/a%20b%20c"},
      {"https://h/%23%3F%2f%25?k=a+b&c[]=%26", "https://h/%23%3F%2f%25?k=a+b&c[]=%26"},
      {"https://h/100%/%zz/%4", "https://h/100%25/%25zz/%254"},
      {"https://h/\xC3\xA9\"\\\r\n", "https://h/%C3%A9%22%5C%0D%0A"},
  };
  for (const auto& [given, built] : cases) {
    // An empty host and an empty path stand for those of the client's own URL; the call after the
    // loop shows given ones taking their place.
    EXPECT_EQ(Client(given).communicator.buildURL("", "", /*withPort=*/true), built);
  }
  EXPECT_EQ(Client("http://h:81/a").communicator.buildURL("g", "b", /*withPort=*/false),
            "http://g/b");
}

TEST(HttpCommunicator, SendsItsFieldsAndTheCookiesOfGoodResponses) {
  const ScriptedServer server([](const Request& request) -> Reply {
    // Requests are numbered from 0, so the second one fails, and its cookie c1 must not be kept.
    return {.status = request.number == 1 ? 404 : 200,
            .fields = {{"Set-Cookie", "c" + std::to_string(request.number) + "=v"}}};
  });
  Client client(server.url("file"));
  for (int round = 0; round < 3; ++round) client.get();
  // A new client still sends the cookies that the first one was given, so they are shared beyond a
  // single communicator. Its "user-agent" replaces the default in spite of the different case.
  Client other(server.url("file"), {.extraHeaders = {{"user-agent", "Mine"}, {"x-api-key", ""}}});
  other.get();

  const auto requests = server.requests();
  EXPECT_EQ(requests.at(0).fields.find("Cookie"), "");
  EXPECT_EQ(requests.at(0).fields.find("User-Agent"), "Quorvane");
  EXPECT_EQ(requests.at(3).fields.find("Cookie"), "c0=v;c2=v;");
  EXPECT_EQ(requests.at(3).fields.find("User-Agent"), "Mine");
  EXPECT_EQ(requests.at(3).fields.find("x-api-key"), "");
}

TEST(HttpCommunicator, ClassifiesAStatusByTheKindOfDownload) {
  // The last three columns are the expected error types. A 408, for example, is type 9 in
  // segments, 13 in a single stream and 5 when retries are off.
  const struct {
    int status;
    int inSegments;
    int inSingleStream;
    int withoutRetry;
  } cases[] = {
      {200, 0, 0, 0},    {206, 0, 0, 0},   {304, 0, 0, 0},    {207, 5, 5, 5},  {302, 5, 5, 5},
      {401, 10, 10, 10}, {404, 6, 6, 6},   {407, 11, 11, 11}, {408, 9, 13, 5}, {429, 5, 13, 5},
      {500, 5, 5, 5},    {503, 12, 13, 5}, {504, 12, 13, 5},
  };
  for (const auto& each : cases) {
    const ScriptedServer server(always({.status = each.status}));
    const auto typeWith = [&](bool singleStream, bool noRetry) {
      Client client(server.url("file"));
      client.preferences.isSingleStreamFileDownload = singleStream;
      client.preferences.noRetryInEffect = noRetry;
      // These replies have no body, so an empty text means success; a failure would give the text
      // of its record.
      const bool succeeded = client.get().empty();
      EXPECT_EQ(client.error().code, succeeded ? 0 : each.status);
      return static_cast<int>(client.error().type);
    };
    SCOPED_TRACE(each.status);
    EXPECT_EQ(typeWith(false, false), each.inSegments);
    EXPECT_EQ(typeWith(true, false), each.inSingleStream);
    EXPECT_EQ(typeWith(false, true), each.withoutRetry);
    // Switching retries off outweighs the kind of download, so both calls share one column.
    EXPECT_EQ(typeWith(true, true), each.withoutRetry);
  }
}

TEST(HttpCommunicator, HonoursRetryAfterUpToTheMaximum) {
  // Sixty seconds is the longest wait that still gives type 13; from 61 on it is type 5, though
  // the record keeps the seconds. A date has no leading number and counts as 0. The value
  // 4294967356 is 2^32 + 60, which would pass for 60 if it were cut to 32 bits, and a number too
  // large for 64 bits ends at UINT64_MAX.
  const struct {
    const char* value;
    const char* error;
    std::uint64_t seconds;
  } cases[] = {
      {"60", "type 13, code 503", 60},
      {"Fri, 31 Dec 1999 23:59:59 GMT", "type 13, code 503", 0},
      {"61", "type 5, code 503", 61},
      {"-1", "type 5, code 503", UINT64_MAX},
      {"4294967356", "type 5, code 503", 4'294'967'356},
      {" +30 s", "type 13, code 503", 30},
      {"99999999999999999999", "type 5, code 503", UINT64_MAX},
  };
  for (const auto& [value, error, seconds] : cases) {
    const ScriptedServer server(always({.status = 503, .fields = {{"retry-after", value}}}));
    Client client(server.url("file"));
    client.preferences.isSingleStreamFileDownload = true;
    EXPECT_EQ(client.get(), error) << value;
    EXPECT_EQ(client.error().retryAfter, seconds) << value;
  }
}

TEST(HttpCommunicator, TurnsStreamErrorsIntoRecords) {
  Clock::setSpeed(20);
  const support::Port closed;
  const ScriptedServer untrusted(support::Certificate(support::scratchPath("tls")), always({}));
  const ScriptedServer server([](const Request& request) -> Reply {
    // Only three of the seven bytes arrive before the connection ends, which has to be reported as
    // a dropped connection and not as a short file.
    if (request.target == "/cut") return {.body = "content", .cutAt = 3};
    return request.target == "/loop" ? Reply::redirect("/loop") : Reply{.raw = "nonsense\r\n"};
  });
  // "/temp/a" has no scheme, so it fails without any server. The redirect leads back to itself,
  // and the last reply is not HTTP at all.
  const std::pair<std::string, const char*> cases[] = {
      {"http://" + closed.address() + "/a", "type 8, code 61: Connection refused"},
      {"http://no..such.invalid/a", "type 7, code 8: Network unavailable."},
      {"/temp/a", "type 6, code -3: Could not retreive url for request/response."},
      {untrusted.url("a"), "type 5, code -9807: Protocol error"},
      {server.url("cut"), "type 8, code -4: Connection Dropped"},
      {server.url("loop"), "type 15, code -2: A loop was detected during redirection."},
      {server.url("a"), "type 14, code -1: Could not parse the request/response."},
  };
  for (const auto& [url, error] : cases) EXPECT_EQ(Client(url).get(), error);
  // A line break inside a value would begin a new field line, so the request fails instead of
  // being sent.
  EXPECT_EQ(Client(server.url("a"), {.extraHeaders = {{"Authorization", "a\r\nb"}}}).get(),
            "type 5, code 22: Invalid argument");
}

TEST(HttpCommunicator, LogsAStreamThatFailsAtOnceOnlyOnce) {
  constexpr std::string_view kLine = "Http error has occured - -3";
  Client client("/temp/a");
  std::uint64_t size = 0;
  EXPECT_FALSE(client.communicator.getRemoteFileSize(size));
  EXPECT_EQ(client.get(), "type 6, code -3: Could not retreive url for request/response.");

  const std::string log = support::downloadLogText();
  std::size_t lines = 0;
  // The search resumes one character after each match, so every occurrence is counted once.
  for (auto at = log.find(kLine); at != std::string::npos; at = log.find(kLine, at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << "one for the HEAD request and one for the GET";
}

TEST(HttpCommunicator, HeadRequestsDifferInWhatCountsAsFailure) {
  const ScriptedServer server([](const Request& request) -> Reply {
    if (request.target == "/unsized") return {.framing = Reply::Framing::Chunked};
    return {.status = 404, .fields = {{"ETag", "gone"}}};
  });
  // Starts at 7 to show that a response without a length sets the size to 0 and still counts as
  // success.
  std::uint64_t size = 7;
  Client client(server.url("unsized"));
  EXPECT_TRUE(client.communicator.getRemoteFileSize(size));
  EXPECT_EQ(size, 0u);

  // A 404 is no failure to this call: it returns true, records the error and keeps the fields
  // readable. getRemoteFileSize returns false for the same status.
  EXPECT_TRUE(client.communicator.createAndSendRequest("missing"));
  EXPECT_EQ(client.errorText(), "type 6, code 404");
  EXPECT_EQ(field(client, "ETag"), "gone");
  EXPECT_FALSE(Client(server.url("missing")).communicator.getRemoteFileSize(size));

  // The probe makes up for a missing HEAD request, and does not mind its status.
  EXPECT_TRUE(Client(server.url("missing"))
                  .communicator.checkByteRangeAcceptanceByServer(1, /*sendHead=*/false));
  // Three HEAD requests from the calls above and one from the probe. A file of one byte needs no
  // range request, so no GET follows.
  EXPECT_EQ(server.requests().size(), 4u);
}

TEST(HttpCommunicator, ReadsASizeThatIsNamedMoreThanOnce) {
  using Lengths = std::vector<platform::HttpFields::Field>;
  // Repeated lengths are accepted when they agree, whether as separate fields or as one list; 3
  // and 4 contradict each other and make the response unreadable.
  const std::pair<Lengths, const char*> cases[] = {
      {{{"Content-Length", "3"}}, "3"},
      {{{"Content-Length", "3"}, {"Content-Length", "3"}}, "3"},
      {{{"Content-Length", "3, 3"}}, "3"},
      {{{"Content-Length", "3"}, {"Content-Length", "4"}},
       "type 14, code -1: Could not parse the request/response."},
  };
  for (const auto& [lengths, answer] : cases) {
    const ScriptedServer server(always({.fields = lengths}));
    Client client(server.url("file"));
    std::uint64_t size = 0;
    const bool succeeded = client.communicator.getRemoteFileSize(size);
    EXPECT_EQ(succeeded ? std::to_string(size) : client.errorText(), answer);
  }
}

TEST(HttpCommunicator, WaitsForASilentServerOnlySoLong) {
  Clock::setSpeed(1000);
  const ScriptedServer server(always(Reply::stall()));
  Client client(server.url("file"));
  std::uint64_t count = 0;
  EXPECT_FALSE(client.communicator.getRemoteFileSize(count));
  EXPECT_EQ(client.errorText(), "type 9, code 60: Connection timed out");

  char byte = 0;
  ASSERT_TRUE(client.communicator.initWholeFileDownload());
  // A read that gets nothing in time is not an error here: MoreData with a count of 0 tells the
  // caller to ask again, so a caller must look at the count too.
  EXPECT_EQ(client.communicator.downloadRemainingData(&byte, count, 1), ReadResult::MoreData);
  EXPECT_EQ(count, 0u);
}

TEST(HttpCommunicator, BelievesInRangesOnlyWhenTheProbeComesBackExactly) {
  const std::string bytes = "0123456789";
  // Announces two bytes and ends the connection before the first.
  const Reply cut{.status = 206, .body = "89", .cutAt = 0};
  const struct {
    const char* name;
    std::vector<Reply> answers;  ///< to the GETs in turn, the last one again and again
    std::uint64_t size;
    bool accepts;
    // Includes the HEAD request that is sent before the probe. A cut answer is tried again, up to
    // five GETs, hence 6 in the "cut" row; a refusal or a wrong answer is final after one.
    std::size_t requests;
    int clockSpeed = 1;
  } cases[] = {
      {"two bytes", {Reply::part({8, 9}, bytes)}, 10, true, 2},
      {"two bytes, named twice", {namingItsLengthTwice(Reply::part({8, 9}, bytes))}, 10, true, 2},
      {"one-byte file", {Reply::drop()}, 1, true, 1},
      {"whole file", {{.body = "89"}}, 2, false, 2},
      {"longer part", {Reply::part({0, 9}, bytes)}, 10, false, 2},
      {"refused", {{.status = 416}}, 10, false, 2},
      {"cut once", {cut, Reply::part({8, 9}, bytes)}, 10, true, 3, 50},
      {"cut", {cut}, 10, false, 6, 50},
      {"silent", {Reply::stall()}, 10, false, 2, 1000},
  };
  for (const auto& each : cases) {
    const ScriptedServer server([&](const Request& request) {
      if (request.method == "HEAD") return Reply::file(request, bytes);
      // The HEAD was request 0, so GET number 1 takes the first answer; the minimum repeats the
      // last answer once the list runs out.
      return each.answers[std::min<std::size_t>(request.number - 1, each.answers.size() - 1)];
    });
    Client client(server.url("file"));
    // The row before may have left the clock fast, which could make this HEAD request time out.
    Clock::setSpeed(1);
    ASSERT_TRUE(client.communicator.createAndSendRequest("file"));
    Clock::setSpeed(each.clockSpeed);
    EXPECT_EQ(client.communicator.checkByteRangeAcceptanceByServer(each.size, /*sendHead=*/false),
              each.accepts)
        << each.name;
    EXPECT_EQ(server.requests().size(), each.requests) << each.name;
  }
}

TEST(HttpCommunicator, RefusesRequestsUnlessItIsInitialised) {
  ErrorStruct report;
  HttpSession session;
  EXPECT_FALSE(session.init(nullptr, report));
  EXPECT_EQ(report.errorCode, DownloadError::InvalidInput);
  EXPECT_EQ(report.message, "Input preference is null");
  EXPECT_EQ(session.getProxyManager(), nullptr);
  EXPECT_FALSE(HttpCommunicator().createAndSendRequest("file"));

  Client client("http://unused.invalid/file");
  // Closing succeeds with nothing open and can be repeated. Afterwards all three kinds of request
  // are refused with type 19, before any lookup of the host.
  EXPECT_TRUE(client.communicator.closeStream());
  EXPECT_TRUE(client.communicator.closeStream());
  std::uint64_t size = 0;
  EXPECT_FALSE(client.communicator.getRemoteFileSize(size));
  EXPECT_FALSE(client.communicator.initHttpDownload(0, 1));
  EXPECT_FALSE(client.communicator.initWholeFileDownload());
  EXPECT_EQ(client.errorText(), "type 19, code 0");
}

TEST(HttpCommunicator, ACloseFromAnotherThreadEndsAWaitWithoutAnError) {
  const ScriptedServer server(always(Reply::stall()));
  Client client(server.url("file"));
  // Closes only once the server has seen the given number of requests, so that the close meets a
  // client that is already waiting. The number is captured by value because the parameter is gone
  // when the task runs.
  const auto closeOnceAsked = [&](std::size_t requests) {
    return std::async([&, requests] {
      EXPECT_TRUE(support::eventually([&] { return server.requests().size() == requests; }));
      client.communicator.closeStream();
    });
  };

  auto closer = closeOnceAsked(1);
  std::uint64_t size = 0;
  EXPECT_FALSE(client.communicator.getRemoteFileSize(size));
  closer = closeOnceAsked(2);
  EXPECT_EQ(client.get(), "type 0, code 0");
}

TEST(HttpCommunicator, NeverDeliversAPartialBodyAsWholeWhileAnotherThreadCloses) {
  const std::string bytes = support::randomBytes(300'000);
  const ScriptedServer server(always({.body = bytes}));
  Client client(server.url("file"));
  const std::jthread closer([&](const std::stop_token& stop) {
    // The pauses run from 0 to 2.9 ms in steps of 0.1 ms, so that closes fall on different moments
    // of a transfer. The loop ends when the jthread's destructor requests a stop.
    for (int round = 0; Clock::sleepFor(std::chrono::microseconds(round % 30 * 100), stop);
         ++round) {
      client.communicator.closeStream();
    }
  });
  for (int round = 0; round < 200; ++round) {
    client.renew();
    // The result is ignored because a close may slip in after the renewal; the read then gives
    // "type 19, code 0".
    client.communicator.initWholeFileDownload();
    const std::string result = client.readBody();
    // A close may end the round quietly or have it refused, but a body that is merely shorter
    // matches none of the three.
    ASSERT_TRUE(result == bytes || result == "type 0, code 0" || result == "type 19, code 0");
  }
}

}  // namespace
