#include <gmock/gmock.h>

#include "end_to_end/library_test.h"

namespace {

using host::xml::branch;
using host::xml::leaf;
using testing::Contains;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

using Launch = LibraryTest;

constexpr const char* kLaunchText =
    "Unable to open file. Please try sending it from your device again.";
constexpr const char* kInstallText = "Please install Paint to open the file sent from your device.";

// An empty `appInfos` still gives a successful reply, with an empty list; the failure table uses
// that as a case of its own.
std::string installed(const std::string& appInfos) {
  return branch("output", leaf("status", "success") + branch("appInfoList", appInfos));
}

// Each element is written even when its text is empty, so "no path" here means an empty
// appLaunchPath, not an absent one.
std::string appInfo(const std::string& version, const std::string& path,
                    const std::string& name = "") {
  return branch("appInfo",
                leaf("version", version) + leaf("appLaunchPath", path) + leaf("displayName", name));
}

std::string refusal(const std::string& reason) {
  return branch("output", leaf("status", "failure") + leaf("reason", reason));
}

TEST_F(Launch, StartsTheNewestInstallationThatHasAPath) {
  const std::string chosen = writeProduct("chosen");
  // Versions compare by number: as text, "9.5" would beat "10.0". "10.0.0" ties with "10.0", and
  // the earlier entry stays. "11" is newer but has no path, and the entry without a version loses
  // too.
  host.setReply("GetProductInfo",
                installed(appInfo("9.5", "/older") + appInfo("10.0", chosen) +
                          appInfo("10.0.0", "/same/but/later") + appInfo("11", "", "No path") +
                          branch("appInfo", leaf("appLaunchPath", "/no/version"))));
  signIn();

  carryOut({.arguments = {}});

  EXPECT_EQ(lastReportOn("push-1"), kLaunched);
  EXPECT_THAT(argumentsOf(chosen), IsEmpty());
}

TEST_F(Launch, TellsTheUserAndTheSenderWhyItFailed) {
  // `error` is what follows "PROCESSING_ASSET ERROR" in the last report, so the empty one for
  // NotInitialized expects no code at all. In the first row the tray names Paint, from version 2,
  // and not Old, from version 1.
  const struct {
    std::string reply;
    std::string error;
    std::string trayMessage = kLaunchText;
  } cases[] = {
      {installed(appInfo("1", "", "Old") + appInfo("2", "", "Paint")),
       " PRODUCT_INSTALLATION_ERROR 0", kInstallText},
      {installed(appInfo("1", "/is/gone", "Paint")), " PRODUCT_INSTALLATION_ERROR 0", kInstallText},
      {installed(appInfo("1", "/is/gone")), " PRODUCT_LAUNCH_ERROR 0"},
      {installed(""), " GENERIC_ERROR 0"},
      {installed(appInfo("1", "", "Paint") + appInfo("1", "/bin/true")), " GENERIC_ERROR 0"},
      {"", " GENERIC_ERROR 0"},
      {refusal("NoProductFound"), " INVALID_PRODUCT 0"},
      {refusal("InvalidInput"), " INVALID_PRODUCT 0"},
      {refusal("NotInitialized"), ""},
  };
  signIn();
  // A new id per case keeps `lastReportOn` from reading an earlier case's report.
  for (int count = 0; const auto& [reply, error, trayMessage] : cases) {
    SCOPED_TRACE(reply);
    const std::string id = std::to_string(++count);
    host.setReply("GetProductInfo", reply);

    carryOut({.id = id});

    EXPECT_EQ(lastReportOn(id), "PROCESSING_ASSET ERROR" + error);
    // Exactly one message is expected per case, which works only because each round takes its
    // messages away.
    EXPECT_THAT(takeTrayMessages(), ElementsAre(trayMessage));
  }
  EXPECT_THAT(errorsLogged(), Contains("P2DOpenAsset::launchAsset : Invalid input : VIEW"));
}

TEST_F(Launch, KeepsTheSendersMarkupOutOfItsRequests) {
  signIn();
  // Unescaped, this product would close the sapCode element early.
  carryOut({.id = "<1>", .product = "A</sapCode>&"});

  EXPECT_EQ(host.requestsNamed("GetProductInfo").at(0).xmlData,
            "<productInfo><sapCode>A&lt;/sapCode&gt;&amp;</sapCode></productInfo>");
  const host::TrayNotification tray = desktop.trayNotifications.all().at(0);
  EXPECT_EQ(tray.title, "Send to Desktop");
  EXPECT_EQ(tray.context,
            "<data><module>PushToDesktop</module><moduleData>"
            "<notificationID>&lt;1&gt;</notificationID><errorData>"
            "<error><errorCode>Error_Launch</errorCode><context>1</context></error>"
            "<error><errorCode>Error_Launch</errorCode><context>2</context></error>"
            "</errorData></moduleData></data>");

  // The click comes back to the module that asked for it; the reply is the same either way.
  host.deliver("onOSTrayAction", tray.context);
  EXPECT_THAT(host.logLines.all(), Contains(Field(&host::LogLine::text,
                                                  "PushToDesktopManager::Message_onOSTrayAction")));
}

TEST_F(Launch, FailsRatherThanCutAnArgumentShort) {
  signIn();
  // The explicit length 3 keeps the null character; from the bare literal the string would be just
  // "a". A program's arguments end at the first null, so the product would get "a" instead of the
  // whole.
  carryOut({.arguments = {std::string("a\0b", 3)}});
  EXPECT_EQ(lastReportOn("push-1"), "PROCESSING_ASSET ERROR PRODUCT_LAUNCH_ERROR 0");
}

TEST_F(Launch, TakesEachTargetInTurnUnlessTheSenderWantsNone) {
  // The one text serves as push id and, unquoted, as JSON literal: "false" yields
  // `"defaultLaunch": false`.
  const auto push = [](const std::string& defaultLaunch) {
    return host::Push{.id = defaultLaunch,
                      .otherPayload = R"({"id": )" + defaultLaunch + R"(,
        "asset": {"uri": "/a", "defaultLaunch": )" +
                                      defaultLaunch + R"(},
        "targets": [{"type": "notification", "target": {"identifier": "NOTE"}},
                    {"type": "appLaunch", "target": {"identifier": "UNKNOWN"}},
                    {"type": "appLaunch", "target": {"identifier": "VIEW"}}]})"};
  };
  signIn();

  carryOut(push("false"));
  EXPECT_EQ(lastReportOn("false"), "DOWNLOAD_COMPLETE INPROGRESS");
  EXPECT_THAT(downloadedFiles(), SizeIs(1));
  EXPECT_THAT(host.requestsNamed("PostNotifications").at(0).xmlData, HasSubstr("UNKNOWN"));

  carryOut(push("true"));
  const support::Texts reports = reportsOn("true");
  // Stops the test here if the count differs, as the indexes below would run past the end.
  // UNKNOWN's failure at 4 does not keep VIEW from launching at 6.
  ASSERT_THAT(reports, SizeIs(7));
  EXPECT_EQ(reports[4], "PROCESSING_ASSET ERROR INVALID_PRODUCT 0");
  EXPECT_EQ(reports[6], kLaunched);
  // The event may go out after the push has been closed, hence the wait.
  const auto event = host.waitForRequest("vexo.analytics.wbl.sendEvent", ">VIEW1.0<");
  ASSERT_TRUE(event);
  EXPECT_THAT(event->xmlData, HasSubstr(">NOTE,UNKNOWN,VIEW<"));
  EXPECT_THAT(event->xmlData, testing::Not(HasSubstr("AssetSourceID")));
}

}  // namespace
