#include <gmock/gmock.h>

#include <array>
#include <future>

#include "download/library/http/client.h"
#include "support/bytes.h"
#include "support/eventually.h"
#include "support/peers/nginx.h"
#include "support/peers/scripted_server.h"
#include "support/peers/squid.h"
#include "support/sandbox.h"

using support::always;
using support::Client;
using support::Reply;
using support::Request;
using support::ScriptedServer;
using support::Squid;

namespace {

void useProxy(const std::string& url) {
  support::setEnvironment("http_proxy", url);
  support::setEnvironment("https_proxy", url);
}

Reply challenge(const std::string& schemes) {
  return {.status = 407, .fields = {{"Proxy-Authenticate", schemes}}, .body = "Who is there?"};
}

class BehindAProxy : public testing::TestWithParam<Squid::Authentication> {
 protected:
  BehindAProxy() {
    support::setEnvironment("SSL_CERT_FILE", certificate.file);
    useProxy(squid.url());
    nginx.serve("file", bytes);
  }

  const std::string bytes = support::randomBytes(300'000);
  const DownloadPreferences account{.proxyUser = Squid::kDomain + std::string("\\") + Squid::kUser,
                                    .proxyPassword = Squid::kPassword};
  const support::Certificate certificate{support::scratchPath("certificate")};
  support::Nginx nginx{support::scratchPath("nginx"),
                       certificate,
                       {.directives = "location = /moved { return 302 /file; }"}};
  const Squid squid{support::scratchPath("squid"), GetParam()};
};

TEST_P(BehindAProxy, LogsInAndFollowsRedirects) {
  for (const auto& url : {nginx.url("moved"), nginx.plainUrl("moved")}) {
    SCOPED_TRACE(url);
    Client client(url, account);
    std::uint64_t size = 0;
    EXPECT_TRUE(client.communicator.getRemoteFileSize(size)) << client.errorText();
    EXPECT_EQ(size, bytes.size());
    EXPECT_TRUE(client.communicator.checkByteRangeAcceptanceByServer(size, /*sendHead=*/false));
    EXPECT_TRUE(client.get() == bytes) << client.errorText();
  }
  EXPECT_THAT(squid.requests(), testing::Contains(testing::Field(
                                    &Squid::Request::user, testing::HasSubstr(Squid::kUser))));
}

TEST_P(BehindAProxy, KeepsItsTunnelForTheNextRequest) {
  Client client(nginx.url("file"), account);
  for (int round = 0; round < 3; ++round) EXPECT_TRUE(client.get() == bytes);
  ASSERT_TRUE(support::eventually([&] { return nginx.requests().size() == 3; }));
  EXPECT_EQ(nginx.requests().front().connection, nginx.requests().back().connection);
}

TEST_P(BehindAProxy, AsksForCredentialsWhenItsOwnAreMissingOrWrong) {
  for (const auto& url : {nginx.url("file"), nginx.plainUrl("file")}) {
    for (const char* user : {"", "mallory"}) {
      SCOPED_TRACE(url + " as " + user);
      Client client(url, {.proxyUser = user, .proxyPassword = user});
      std::uint64_t size = 0;
      EXPECT_FALSE(client.communicator.getRemoteFileSize(size));
      EXPECT_EQ(client.errorText(), "type 11, code 407");
      EXPECT_EQ(client.get(), "type 11, code 407");
    }
  }
  EXPECT_TRUE(nginx.requests().empty());
}

std::string schemeName(const testing::TestParamInfo<Squid::Authentication>& info) {
  return std::array{"Basic", "Digest", "Ntlm"}.at(info.index);
}

INSTANTIATE_TEST_SUITE_P(, BehindAProxy,
                         testing::Values(Squid::Authentication::Basic,
                                         Squid::Authentication::Digest,
                                         Squid::Authentication::Ntlm),
                         schemeName);

TEST(ProxyAuthentication, ReportsWhyItCannotAnswerAChallenge) {
  const struct {
    Reply reply;
    const char* user;
    const char* password;
    const char* error;
  } cases[] = {
      {{.status = 407}, "user", "password", "type 11, code 407"},
      {challenge("Unheard"), "user", "password", "type 10, code -1000: The type"},
      {challenge("Basic"), "us\r\ner", "password", "type 10, code -1001: The username"},
      {challenge("Basic"), "user", "pass\nword", "type 10, code -1002: The password"},
  };
  for (const auto& each : cases) {
    const ScriptedServer proxy(always(each.reply));
    useProxy(proxy.url());
    Client client("https://shop.invalid/file",
                  {.proxyUser = each.user, .proxyPassword = each.password});
    EXPECT_THAT(client.get(), testing::StartsWith(each.error));
    EXPECT_EQ(proxy.requests().size(), 1u);
  }
}

TEST(ProxyAuthentication, NeitherProxyNorServerSeesTheSecretsOfTheOther) {
  const ScriptedServer peer(always(challenge("Basic")));
  const DownloadPreferences secrets{
      .proxyUser = "user", .proxyPassword = "password", .extraHeaders = {{"Authorization", "t"}}};

  EXPECT_EQ(Client(peer.url("file"), secrets).get(), "type 11, code 407");
  useProxy(peer.url());
  EXPECT_EQ(Client("https://shop.invalid/file", secrets).get(), "type 11, code 407");
  EXPECT_EQ(peer.requests().back().fields.find("Proxy-Authorization"),
            "Basic dXNlcjpwYXNzd29yZA==");
  for (const Request& request : peer.requests()) {
    EXPECT_FALSE(
        request.fields.find(request.method == "CONNECT" ? "Authorization" : "Proxy-Authorization"));
  }
}

TEST(ProxyAuthentication, NtlmLoginsTakeTurnsAndAWaitingOneCanBeClosed) {
  const ScriptedServer proxy([](const Request& request) {
    return request.fields.find("Proxy-Authorization") ? Reply::stall() : challenge("Basic, NTLM");
  });
  useProxy(proxy.url());
  const auto hasRequests = [&](std::size_t count) {
    return support::eventually([&] { return proxy.requests().size() == count; });
  };
  Client first("http://shop.invalid/file");
  Client second("http://shop.invalid/file");
  Client third("http://shop.invalid/file");

  auto holder = std::async([&] { return first.get(); });
  EXPECT_TRUE(hasRequests(2));
  auto closed = std::async([&] { return second.get(); });
  auto next = std::async([&] { return third.get(); });
  EXPECT_TRUE(hasRequests(4));
  second.communicator.closeStream();
  EXPECT_EQ(closed.get(), "type 0, code 0");
  EXPECT_EQ(proxy.requests().size(), 4u);

  first.communicator.closeStream();
  EXPECT_TRUE(hasRequests(5));
  third.communicator.closeStream();
}

TEST(ProxyManager, KeepsItsSettingsUntilAChangeIsReported) {
  const ScriptedServer server(always({.body = "content"}));
  const support::Port closed;
  Client client(server.url("file"));
  useProxy(closed.address());
  EXPECT_EQ(client.get(), "content");

  client.session.getProxyManager()->proxyHasChanged();
  EXPECT_EQ(client.get(), "type 7, code -2094: http 2094 error (http proxy may be set)");
}

}  // namespace
