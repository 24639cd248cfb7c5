#include <gmock/gmock.h>

#include "end_to_end/library_test.h"

namespace {

using host::xml::branch;
using host::xml::leaf;
using support::Squid;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

const std::string kGenericError = "DOWNLOADING_ASSET ERROR GENERIC_ERROR ";

class DownloadFailure : public LibraryTest {
 protected:
  /// Also expects that the user is told, and that nothing is left or opened.
  std::string lastReportAfter(const host::Push& push) {
    carryOut(push);
    EXPECT_THAT(
        takeTrayMessages(),
        ElementsAre("Unable to download file. Please try sending it from your device again."));
    EXPECT_THAT(host.requestsNamed("GetProductInfo"), IsEmpty());
    EXPECT_THAT(downloadedFiles(), testing::Each(testing::EndsWith(".zubdownload")));
    return lastReportOn(push.id);
  }
};

TEST_F(DownloadFailure, ReportsTheServersRefusalEvenWhenTheHostThinksItIsOffline) {
  host.setReply("IsOnline", "false");
  signIn();
  for (const std::string status : {"400", "401", "403", "404"}) {
    EXPECT_EQ(lastReportAfter({.id = status, .uri = "/status/" + status}), kGenericError + status);
  }
  const std::string context =
      host::xml::textOf(host.requestsNamed("ShowTrayNotification").at(0).xmlData, "context");
  EXPECT_THAT(support::flattened(context),
              HasSubstr("<notificationID>400</notificationID><errorData><error>"
                        "<errorCode>Error_Download</errorCode><context>1</context>"));
}

TEST_F(DownloadFailure, RefusesANameThatLeavesItsFolder) {
  signIn();
  const std::string names[] = {"../up", "/tmp/there", ".", "..", std::string("cut\0.png", 8)};
  for (int count = 0; const std::string& name : names) {
    const std::string id = std::to_string(++count);
    EXPECT_EQ(lastReportAfter({.id = id, .name = name}), kGenericError + "0") << name;
    EXPECT_THAT(reportsOn(id), SizeIs(2));
  }
  EXPECT_THAT(server.requests(), IsEmpty());
}

TEST_F(DownloadFailure, ReportsAFolderThatCannotBeCreated) {
  support::writeFile(support::homePath("Library/Application Support/Velor"), "a file in the way");
  signIn();
  EXPECT_EQ(lastReportAfter({}), kGenericError + "0");
}

TEST_F(DownloadFailure, SendsTheTokenNeitherWithoutAnAddressNorToAnUntrustedServer) {
  host.deliver("SignInComplete");
  EXPECT_THAT(lastReportAfter({.id = "no address"}), StartsWith(kGenericError));

  const support::ScriptedServer impostor(support::Certificate(support::scratchPath("impostor")),
                                         [](const support::Request&) { return support::Reply{}; });
  desktop.signIn(impostor.origin());
  EXPECT_THAT(lastReportAfter({.id = "untrusted"}), StartsWith(kGenericError));
  EXPECT_THAT(impostor.requests(), IsEmpty());
}

/// A base class, so that the environment is complete before the host's thread starts.
struct Proxy {
  Proxy() { support::setEnvironment("https_proxy", squid.url()); }

  Squid squid{support::scratchPath("squid"), Squid::Authentication::Basic};
};

class BehindAProxy : protected Proxy, public LibraryTest {};

TEST_F(BehindAProxy, WaitsForTheUsersCredentials) {
  signIn();
  desktop.send(host::Push{.id = "first"});
  ASSERT_TRUE(host.waitForRequest("ShowProxyDialog"));
  desktop.send(host::Push{.id = "second"});

  host.setReply("GetProxyCredentials",
                branch("proxy-preferences", leaf("proxy-user", Squid::kUser) +
                                                leaf("proxy-password", Squid::kPassword)));
  host.deliver("proxyCredentialsUpdated");

  ASSERT_TRUE(desktop.waitUntilHandled("second"));
  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("first", "second"));
  EXPECT_EQ(lastReportOn("first"), kLaunched);
  EXPECT_THAT(host.requestsNamed("ShowProxyDialog"), SizeIs(1));
  EXPECT_THAT(takeTrayMessages(), IsEmpty());
}

}  // namespace
