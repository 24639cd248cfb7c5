#include "platform/http/http_stream.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "platform/http/http_client.h"
#include "support/bytes.h"
#include "support/eventually.h"
#include "support/names_in.h"
#include "support/peers/nginx.h"
#include "support/peers/scripted_server.h"
#include "support/sandbox.h"

using namespace std::chrono_literals;
using namespace std::string_literals;
using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpStatus;
using platform::StreamError;
using support::always;
using support::namesIn;
using support::Reply;
using support::Request;
using support::ScriptedServer;
using Domain = StreamError::Domain;
using Framing = Reply::Framing;
using Status = platform::HttpStream::Status;

namespace {

struct Outcome {
  platform::HttpResponseHead head;
  std::string body;
  std::string error;  // "domain code", or empty
};

std::string errorText(Domain domain, long code) {
  return std::to_string(static_cast<int>(domain)) + " " + std::to_string(code);
}

Outcome readAll(platform::HttpStream& stream) {
  Outcome outcome;
  std::string piece(300'000, '\0');
  while (stream.waitUntilReadable(60s) && stream.status() == Status::Open) {
    outcome.body.append(piece, 0, stream.read(piece));
  }
  if (stream.responseHead()) outcome.head = *stream.responseHead();
  if (stream.status() != Status::AtEnd) {
    outcome.error = errorText(stream.error().domain, stream.error().code);
  }
  return outcome;
}

Outcome fetch(const HttpRequest& request) {
  HttpClient client;
  return readAll(*client.open(request));
}

class HttpStream : public testing::Test {
 protected:
  HttpStream() { support::setEnvironment("SSL_CERT_FILE", certificate.file); }

  const support::Certificate certificate{support::scratchPath("certificate")};
};

TEST_F(HttpStream, BringsLargeBodiesOneAfterAnotherOverOneConnection) {
  support::Nginx nginx(support::scratchPath("nginx"), certificate);
  const std::string bytes = support::randomBytes(11'000'000);
  const std::string url = nginx.serve("file", bytes);

  HttpClient client;
  for (int round = 0; round < 3; ++round) {
    const Outcome outcome = readAll(*client.open({.url = url}));
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.head.fields.find("CONTENT-length"), "11000000");
    EXPECT_TRUE(outcome.body == bytes);
  }
  ASSERT_TRUE(support::eventually([&] { return nginx.requests().size() == 3; }));
  EXPECT_EQ(nginx.requests().front().connection, nginx.requests().back().connection);
}

TEST_F(HttpStream, ReadsAheadButOnlySoFar) {
  const std::string bytes = support::randomBytes(20'000'000);
  const ScriptedServer server(always({.body = bytes}));
  HttpClient client;
  const auto stream = client.open({.url = server.url()});

  std::string body;
  std::string piece(bytes.size(), '\0');
  std::size_t largestRead = 0;
  while (stream->waitUntilReadable(60s) && stream->status() == Status::Open) {
    std::this_thread::sleep_for(100ms);
    const std::size_t count = stream->read(piece);
    body.append(piece, 0, count);
    largestRead = std::max(largestRead, count);
  }
  EXPECT_TRUE(body == bytes);
  EXPECT_GT(largestRead, 128u << 10);  // more than libcurl hands over at once
  EXPECT_LE(largestRead, 4u << 20);
}

TEST_F(HttpStream, SendsExactlyTheGivenFieldsAndUnpacksNothing) {
  const std::string packed = support::gzipped("content");
  const ScriptedServer server(always({.fields = {{"Content-Encoding", "gzip"}}, .body = packed}));
  HttpRequest request{.url = server.url("a/../b%2Fc?d=%3f")};
  request.fields.set("Cookie", "");
  request.fields.set("x-api-key", " ");
  request.fields.set("Accept-Encoding", "gzip");

  EXPECT_EQ(fetch(request).body, packed);
  const Request received = server.requests().at(0);
  EXPECT_EQ(received.target, "/a/../b%2Fc?d=%3f");
  std::vector<std::string> fields;
  for (const auto& [name, value] : received.fields) fields.push_back(name + "=" + value);
  EXPECT_THAT(fields, testing::ElementsAre(testing::StartsWith("Host="),
                                           "Cookie=", "x-api-key=", "Accept-Encoding=gzip"));
}

TEST_F(HttpStream, TellsACutResponseFromAWholeOne) {
  const std::string body = "0123456789";
  const std::string lost = errorText(Domain::Http, -4);
  const struct {
    const char* name;
    Reply reply;
    std::string body;
    std::string error;
  } cases[] = {
      {"empty", {}, "", ""},
      {"no content", {.raw = "HTTP/1.1 204 No Content\r\n\r\n"}, "", ""},
      {"chunked", {.body = body, .framing = Framing::Chunked}, body, ""},
      {"until close", {.body = body, .framing = Framing::UntilClose}, body, ""},
      {"empty until close", {.framing = Framing::UntilClose}, "", ""},
      {"cut length", {.body = body, .cutAt = 4}, "0123", lost},
      {"cut before the body", {.body = body, .cutAt = 0}, "", lost},
      {"cut last chunk", {.body = body, .framing = Framing::Chunked, .cutAt = 10}, body, lost},
      {"cut TLS", {.body = body, .framing = Framing::UntilClose, .cutAt = 4}, "0123", lost},
      {"cut head", {.raw = "HTTP/1.1 200 OK\r\nServer: x\r\nContent-Le"}, "", lost},
      {"one length twice",
       {.raw = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n01"},
       "01",
       ""},
      {"two lengths",
       {.raw = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 2\r\n\r\n0123"},
       "01",
       errorText(Domain::Http, -1)},
      {"only interim", {.raw = "HTTP/1.1 100 Continue\r\n\r\n"}, "", lost},
      {"no answer", Reply::drop(), "", lost},
      {"not HTTP", {.raw = "SSH-2.0-server\r\n"}, "", errorText(Domain::Http, -1)},
  };
  for (const auto& each : cases) {
    const ScriptedServer server(certificate, always(each.reply));
    const Outcome outcome = fetch({.url = server.url()});
    EXPECT_EQ(outcome.body, each.body) << each.name;
    EXPECT_EQ(outcome.error, each.error) << each.name;
  }
}

TEST_F(HttpStream, ReportsWhyItCannotConnect) {
  const support::Port closed;
  const support::Nginx plain(support::scratchPath("nginx"), certificate);
  const std::string badUrl = errorText(Domain::Http, -3);
  const std::string noProxy = errorText(Domain::Http, -2094);
  const ScriptedServer unwillingProxy(always({.status = 304}));
  const std::pair<HttpRequest, std::string> cases[] = {
      {{.url = "http://" + closed.address()}, errorText(Domain::Posix, 61)},
      // A name with an empty label fails without a question to any name server.
      {{.url = "http://no..such.invalid/"}, errorText(Domain::NetDb, 8)},
      {{.url = "https" + plain.plainUrl().substr(4)}, errorText(Domain::Ssl, -9800)},
      {{.url = plain.plainUrl(), .proxies = {.httpProxy = closed.address()}}, noProxy},
      {{.url = plain.url(), .proxies = {.httpsProxy = unwillingProxy.url()}}, noProxy},
      {{.url = "http:///" + plain.plainUrl().substr(7)}, badUrl},
      {{.url = "http://:81/a"}, badUrl},
      {{.url = "file:///etc/passwd"}, badUrl},
  };
  for (const auto& [request, error] : cases) EXPECT_EQ(fetch(request).error, error) << request.url;
}

TEST_F(HttpStream, ChecksTheChainAndTheHostName) {
  const support::Certificate misnamed(support::scratchPath("misnamed"), "DNS:other.test");
  const ScriptedServer impostor(misnamed, always({}));
  const ScriptedServer server(certificate, always({}));
  const std::string refused = errorText(Domain::Ssl, -9807);

  support::setEnvironment("SSL_CERT_FILE", misnamed.file);
  EXPECT_EQ(fetch({.url = impostor.url()}).error, refused);
  EXPECT_EQ(fetch({.url = server.url()}).error, refused);
  support::setEnvironment("SSL_CERT_FILE", nullptr);
  EXPECT_EQ(fetch({.url = server.url()}).error, refused);
  EXPECT_TRUE(impostor.requests().empty() && server.requests().empty());

  support::setEnvironment("SSL_CERT_DIR", support::scratchPath("certificate"));
  EXPECT_EQ(fetch({.url = server.url()}).error, "");
}

TEST_F(HttpStream, SendsNothingWhenAFieldCouldBreakOutOfItsLine) {
  const ScriptedServer server(always({}));
  for (const auto& text : {"a\r\nInjected: 1"s, "a\rb"s, "a\nb"s, "a\0b"s}) {
    for (const bool isName : {true, false}) {
      HttpRequest request{.url = server.url()};
      request.fields.set(isName ? text : "Name", isName ? "value" : text);
      EXPECT_EQ(fetch(request).error, errorText(Domain::Custom, 22));
    }
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpStream, KeepsSecretsWithTheFirstOriginAcrossRedirects) {
  std::string home;
  const ScriptedServer other(certificate, [&](const Request&) {
    Reply reply = Reply::redirect(home + "back");
    reply.fields.push_back({"set-cookie", "theirs=1"});
    return reply;
  });
  const ScriptedServer server(certificate, [&](const Request& request) -> Reply {
    if (request.number == 0) return Reply::redirect("next one");
    if (request.number == 1) return Reply::redirect(other.url("away"));
    return {.fields = {{"Set-Cookie", "ours=2"}}, .body = "content"};
  });
  home = server.url();
  HttpRequest request{.url = server.url("folder/first")};
  for (const char* name : {"authorization", "Cookie", "Range"}) request.fields.set(name, "given");

  const Outcome outcome = fetch(request);
  EXPECT_EQ(outcome.body, "content");
  EXPECT_THAT(outcome.head.cookies,
              testing::ElementsAre(testing::FieldsAre(other.url("away"), "theirs=1"),
                                   testing::FieldsAre(server.url("back"), "ours=2")));
  const auto summary = [](const Request& each) {
    std::string text = each.target;
    for (const std::string name : {"Authorization", "Cookie", "Range"}) {
      if (each.fields.find(name)) text += " " + name;
    }
    return text;
  };
  EXPECT_EQ(summary(server.requests().at(1)), "/folder/next%20one Authorization Cookie Range");
  EXPECT_EQ(summary(other.requests().at(0)), "/away Range");
  EXPECT_EQ(summary(server.requests().at(2)), "/back Range");
}

TEST(Url, HasAnotherOriginWhenSchemeHostOrPortDiffers) {
  const auto url = platform::Url::parse("https://shop.test/a").value();
  EXPECT_TRUE(url.resolve("HTTPS://Shop.test:443/b").value().hasOriginOf(url));
  for (const char* other : {"http://shop.test:443/", "//cdn.shop.test/", "https://shop.test:444/",
                            "https://shop.test@evil.test/"}) {
    EXPECT_FALSE(url.resolve(other).value().hasOriginOf(url)) << other;
  }
}

TEST_F(HttpStream, FollowsNoRedirectForEverOrToAnotherProtocol) {
  const ScriptedServer server([](const Request& request) {
    return Reply::redirect(request.target == "/loop" ? "/loop" : "file:///etc/passwd");
  });
  EXPECT_EQ(fetch({.url = server.url("loop")}).error, errorText(Domain::Http, -2));

  const Outcome outcome = fetch({.url = server.url("file")});
  EXPECT_EQ(outcome.head.status, HttpStatus::Found);
  EXPECT_EQ(outcome.body, Reply::redirect("").body);
}

TEST_F(HttpStream, AWaitEndsAtItsLimitOrOnRequest) {
  const ScriptedServer server(always(Reply::stall()));
  HttpClient client;
  const auto stream = client.open({.url = server.url()});
  EXPECT_FALSE(stream->waitUntilReadable(1ms));
  const std::jthread reader(
      [&](const std::stop_token& stop) { EXPECT_FALSE(stream->waitUntilReadable(1h, stop)); });
}

TEST_F(HttpStream, AClientLeavesNothingBehindWhateverItsStreamsAreDoing) {
  support::Nginx nginx(support::scratchPath("nginx"), certificate);
  const std::string large = nginx.serve("large", std::string(30'000'000, 'x'));
  const std::string small = nginx.serve("small", "x");
  EXPECT_EQ(fetch({.url = small}).body, "x");  // a sanitizer starts its own thread with the first
  const auto threads = namesIn("/proc/self/task").size();
  const auto descriptors = namesIn("/proc/self/fd").size();

  auto client = std::make_unique<HttpClient>();
  const auto unread = client->open({.url = large});
  ASSERT_TRUE(unread->waitUntilReadable(60s));
  client->open({.url = large});
  client->open({.url = "http://no..such.invalid/"});
  EXPECT_EQ(readAll(*client->open({.url = small})).body, "x");
  // Saying goodbye on the kept connection now writes to a dead socket.
  nginx.stop();
  nginx.start();
  client.reset();

  EXPECT_NE(readAll(*unread).error, "");
  EXPECT_TRUE(support::eventually([&] { return namesIn("/proc/self/task").size() == threads; }));
  EXPECT_EQ(namesIn("/proc/self/fd").size(), descriptors);
}

// Whether a write to a dead socket raises the signal depends on the version of libcurl. So the test
// sends it as the kernel would: to the thread that writes.
TEST_F(HttpStream, ASigpipeOnItsThreadNeverReachesTheProcess) {
  const support::Port closed;
  const HttpRequest request{.url = "http://" + closed.address()};
  fetch(request);  // a sanitizer starts its own thread with the first
  const auto ownThreads = namesIn("/proc/self/task");

  HttpClient client;
  const std::string refused = readAll(*client.open(request)).error;
  std::vector<std::string> clientThreads;
  std::ranges::set_difference(namesIn("/proc/self/task"), ownThreads,
                              std::back_inserter(clientThreads));
  ASSERT_EQ(clientThreads.size(), 1);

  ASSERT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_DFL);
  ASSERT_EQ(::tgkill(::getpid(), std::stoi(clientThreads.front()), SIGPIPE), 0);
  EXPECT_EQ(readAll(*client.open(request)).error, refused);
}

}  // namespace
