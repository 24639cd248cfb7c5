#include <gmock/gmock.h>

#include "end_to_end/library_test.h"
#include "push_to_desktop/build_settings.h"

namespace {

using host::Push;
using host::xml::branch;
using host::xml::leaf;
using host::xml::textOf;
using support::flattened;
using support::Texts;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::SizeIs;

const std::string kMessages = "vexo.NotificationManager.P2D.";
const std::string kType = p2d::kNotificationType;
const std::string kGuid = "[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}";

class Delivery : public LibraryTest {
 protected:
  /// The JSON of each request of that name to the notification engine.
  Texts contentsOf(const std::string& message) const {
    Texts contents;
    for (const auto& request : host.requestsNamed(message)) {
      contents.push_back(textOf(request.xmlData, "content"));
    }
    return contents;
  }
};

TEST_F(Delivery, DownloadsTheFileAndOpensItWithTheProduct) {
  const std::string product = writeProduct("paint");
  desktop.install("PAINT", {.launchPath = product, .version = "2.0"});
  signIn();

  carryOut(
      {.name = "my picture.png",
       .product = "PAINT",
       .arguments = {"--lang=[LOCALE].", "[LOCALE] [ASSET_PATH] [ASSET_PATH]", "$(id); *", ""}});

  const Texts files = downloadedFiles();
  ASSERT_THAT(files,
              ElementsAre(MatchesRegex(downloadsFolder() + "/" + kGuid + "/my picture.png")));
  EXPECT_TRUE(support::readFile(files[0]) == asset);
  EXPECT_THAT(
      argumentsOf(product),
      ElementsAre("--lang=en_US.", "[LOCALE] " + files[0] + " [ASSET_PATH]", "$(id); *", ""));

  ASSERT_THAT(targetsAskedOf(server), ElementsAre("/temp/files/picture.png"));
  const support::Request get = server.requests()[0];
  EXPECT_EQ(get.method, "GET");
  EXPECT_EQ(get.fields.find("Authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(get.fields.find("x-api-key"), host::Desktop::kClientId);
  EXPECT_THAT(get.fields.find("X-Request-Id").value_or(""), MatchesRegex(kGuid));

  EXPECT_THAT(
      reportsOn("push-1"),
      ElementsAre("PROCESSING_NOTIFICATION INPROGRESS", "DOWNLOADING_ASSET INPROGRESS",
                  "DOWNLOAD_COMPLETE INPROGRESS", "PROCESSING_ASSET INPROGRESS", kLaunched));
  EXPECT_THAT(takeTrayMessages(), IsEmpty());
  EXPECT_EQ(host.requestsNamed("GetProductInfo").at(0).xmlData,
            "<productInfo><sapCode>PAINT</sapCode></productInfo>");

  const auto event = host.waitForRequest("vexo.analytics.wbl.sendEvent");
  ASSERT_TRUE(event);
  EXPECT_THAT(flattened(event->xmlData),
              HasSubstr("<eventCode>VEXO_HOME_YTM_P2D</eventCode>"
                        "<eventSubCode>NULL_SUB_CODE</eventSubCode><eventParamData>"
                        R"(<eventParam name="VEXO_HOME_AssetSourceID">a-phone</eventParam>)"
                        R"(<eventParam name="VEXO_HOME_AssetID">request-of-push-1</eventParam>)"
                        R"(<eventParam name="VEXO_HOME_AssetLaunchApp">PAINT2.0</eventParam>)"
                        R"(<eventParam name="VEXO_HOME_AssetDesiredApp">PAINT</eventParam>)"
                        R"(<eventParam name="VEXO_Apps_UI_Hidden">false</eventParam>)"));
}

TEST_F(Delivery, HoldsBackTheLatestReportUntilTheServiceHasNamedThePost) {
  const auto notifications = [](const std::string& members) {
    return R"({"notifications":{"notification":[{)" + members + "}]}}\n";
  };
  const auto payload = [](const std::string& stage, const std::string& status) {
    return R"("payload":"{\"notificationId\":\"push-1\",\"progressInfo\":{\"stage\":\")" + stage +
           R"(\",\"status\":\")" + status + R"(\"},\"requestId\":\"request-of-push-1\",)" +
           R"(\"source\":{\"appIdentifier\":\"VIEW\",\"context\":null,)" +
           R"(\"deviceId\":\"this-desktop\"}}\n")";
  };
  const auto respond = [&](const std::string& pushId, const std::string& serverId) {
    const std::string posted = branch("notification", leaf("notification-id", serverId));
    return host.deliver(
        kMessages + "PostNotification.Response",
        branch("r", leaf("requestContext", pushId) + branch("notifications", posted)));
  };
  host.setReply("PostNotifications", std::nullopt);
  signIn();

  carryOut({});
  EXPECT_THAT(errorsLogged(),
              Contains("No notificationId present to update the notification so ignoring it."));
  EXPECT_EQ(respond("push-1", ""), "Success");
  EXPECT_EQ(respond("unknown", "feedback-0"), "Success");
  EXPECT_EQ(respond("push-1", "feedback-1"), "Success");

  EXPECT_THAT(contentsOf("PostNotifications"),
              ElementsAre(notifications(
                  payload("PROCESSING_NOTIFICATION", "INPROGRESS") +
                  R"(,"sub-type":"asset.desktop.push.feedback","target-device":"a-phone",)" +
                  R"("type":")" + kType + R"(","user-id":"user-1")")));
  EXPECT_THAT(
      contentsOf("UpdateNotifications"),
      ElementsAre(notifications(R"("notification-id":"push-1","state":"EXPIRED")"),
                  notifications(R"("notification-id":"feedback-1",)" +
                                payload("LAUNCH_COMPLETE", "SUCCESS") + R"(,"state":"UPDATED")")));
  EXPECT_EQ(textOf(host.requestsNamed("PostNotifications").at(0).xmlData, "namespace"),
            kMessages + "PostNotification.Response");
}

TEST_F(Delivery, RegistersAndAsksForWhatItMissedAtEachSignIn) {
  signIn();
  host.deliver("SignInComplete");
  host.deliver("SignedOut");

  const auto registrations = host.requestsNamed("VEXO.CmdCntr.registerMsg");
  ASSERT_THAT(registrations, SizeIs(1));
  EXPECT_EQ(flattened(registrations[0].xmlData),
            "<msgTypes><msgType>vexo.serverTimestamp</msgType></msgTypes>");

  const std::string pushes = leaf("type", kType) + leaf("subtype", "asset.desktop.push");
  const std::pair<std::string, std::string> bodies[] = {
      {"RegisterObservers",
       branch("observersList", pushes) + leaf("namespace", kMessages + "Notifications.Data")},
      {"GetNotifications", pushes + leaf("state", "NEW") +
                               leaf("requestContext", kType + "asset.desktop.push") +
                               leaf("namespace", kMessages + "Notifications.Historical")},
  };
  for (const auto& [message, body] : bodies) {
    const auto requests = host.requestsNamed(message);
    ASSERT_THAT(requests, SizeIs(2)) << message;
    EXPECT_EQ(requests[1].targetID, "PXREngine");
    EXPECT_TRUE(requests[1].isAsync);
    EXPECT_EQ(flattened(requests[1].xmlData), branch("data", body));
  }
}

TEST_F(Delivery, AsksForTheDataOfASignal) {
  const auto signal = [&](const std::string& signals) {
    return host.deliver(kMessages + "Notifications", branch("notifications-signal", signals));
  };
  const std::string first = leaf("notification-id", "a&b");
  const std::string others = leaf("notification-id", "c") + leaf("notification-id", "a&b");
  signIn();

  EXPECT_EQ(signal(first), "Failure");
  EXPECT_EQ(signal("<notification-signal><notification-id/></notification-signal>"), "Success");
  EXPECT_EQ(signal(branch("notification-signal", first) +
                   branch("notification-signal", branch("deeper", others))),
            "Success");

  const auto requests = host.requestsNamed("vexo.notifications");
  ASSERT_THAT(requests, SizeIs(1));
  EXPECT_EQ(requests[0].targetID, "YTMClient_CoreExt");
  const std::string data = kMessages + "Notifications.Data";
  EXPECT_EQ(flattened(requests[0].xmlData),
            R"(<GqMessage action="GetDataByID">)" + leaf("request-context", data) +
                leaf("requestor-namespace", data) + branch("notification-ids", first + others) +
                "</GqMessage>");
}

TEST_F(Delivery, RefusesMessagesThatHoldNothingForIt) {
  for (const char* name : {"Notifications", "Notifications.Data", "PostNotification.Response"}) {
    EXPECT_EQ(host.deliver(kMessages + name, "%s <not xml"), "Failure") << name;
  }
  EXPECT_EQ(host.deliver(kMessages + "Notifications.Data", "<notifications/>"), "Failure");
  EXPECT_EQ(host.deliver(kMessages + "Notifications.Historical", "%s <not xml"), "Success");
}

TEST_F(Delivery, RunsFetchedNotificationsLastFirstAndBeforeThoseThatWait) {
  const auto answer = [&](const std::vector<Push>& pushes) {
    std::string list = branch("notifications", leaf("notification-id", "incomplete"));
    for (const Push& push : pushes) list += branch("notifications", push.fields());
    host.deliver(kMessages + "Notifications.Historical", branch("data", list));
  };
  answer({{.id = "before sign-in"}});
  signIn();
  desktop.send(Push{.id = "in hand", .uri = "/slow"});
  ASSERT_TRUE(host.waitForRequest("getKRDClientID"));

  desktop.send(Push{.id = "waiting"});
  answer({{.id = "A"}, {.id = "B", .state = "HANDLED"}, {.id = "C"}});
  host.deliver(kMessages + "Notifications.Historical", "<notification-error/>");
  answer({{.id = "after an error"}});
  server.release();

  ASSERT_TRUE(desktop.waitUntilHandled("waiting"));
  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("in hand", "C", "A", "waiting"));
}

TEST_F(Delivery, OrdersAMessageByTheTextOfItsTimestamps) {
  signIn();
  desktop.send(std::vector<Push>{{.id = "fourth", .timestamp = "999999999999999"},
                                 {.id = "second", .timestamp = "9000000000002"},
                                 {.id = "third", .timestamp = "9000000000002"},
                                 {.id = "first", .timestamp = "1000000000000000"}});

  ASSERT_TRUE(desktop.waitUntilHandled("fourth"));
  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("first", "second", "third", "fourth"));
}

TEST_F(Delivery, CarriesOutARequestOnceInASession) {
  const Push push{.id = "original", .requestId = "same"};
  signIn();
  carryOut(push);

  desktop.send(push);
  carryOut({.id = "copy", .requestId = "same"});
  EXPECT_THAT(desktop.expiredPushIds.take(), ElementsAre("original", "copy"));
  EXPECT_THAT(reportsOn("copy"), IsEmpty());
  EXPECT_THAT(downloadedFiles(), SizeIs(1));

  host.deliver("SigningOut");
  signIn();
  carryOut(push);
  EXPECT_THAT(downloadedFiles(), SizeIs(2));
}

TEST_F(Delivery, PassesOverWhatItRefusesWithoutAWordAndGoesOn) {
  const auto changed = [](const std::string& from, const std::string& to) {
    std::string fields = Push{.id = to}.fields();
    for (auto at = fields.find(from); at != std::string::npos; at = fields.find(from)) {
      fields.replace(at, from.size(), to);
    }
    return branch("notifications", branch("notification", fields));
  };
  signIn();

  for (const std::string& message :
       {changed(kType, "other.type"), changed("asset.desktop.push", "other.sub.type"),
        changed("timestamp>", "other>"), changed("notification-id>", "id>")}) {
    EXPECT_EQ(host.deliver(kMessages + "Notifications.Data", message), "Success");
  }
  desktop.send(std::vector<Push>{{.id = "handled", .state = "HANDLED"},
                                 {.id = "old", .timestamp = "1"},
                                 {.id = "no request", .requestId = ""},
                                 {.id = "escapes", .uri = "/%2e%2e/private"},
                                 {.id = "not JSON", .otherPayload = "{%s"},
                                 {.id = "deep", .otherPayload = std::string(100'000, '[')}});
  carryOut({.id = "sound"});

  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("sound"));
  EXPECT_THAT(host.requestsNamed("PostNotifications"), SizeIs(1));
  EXPECT_THAT(server.requests(), SizeIs(1));
}

TEST_F(Delivery, JudgesAgeByTheServersClock) {
  signIn();
  host.deliver("TimestampDrift", "<drift><value>86400000</value></drift>");
  host.deliver("TimestampDrift", "not XML");
  desktop.send(Push{.id = "a day old by the server's clock"});
  carryOut({.id = "young", .timestamp = "9000000000000"});

  host.deliver("TimestampDrift", "<drift><value>-1500</value></drift>");
  carryOut({.id = "just sent"});
  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("young", "just sent"));
}

TEST_F(Delivery, AsksForExactlyTheAssetAndHandsOverTheFileThatItWrote) {
  const struct {
    std::string uri;
    std::string name;
    std::string target;
    std::string file;
  } cases[] = {
      {"/a#b/c d.png", "é 1.png", "/temp/a%23b/c%20d.png", "é 1.png"},
      {"/100%/a%20b", "-x", "/temp/100%25/a%20b", "-x"},
      {"  /after/spaces", "a", "/temp/after/spaces", "a"},
      {"/no/name#1.png", "", "/temp/no/name%231.png", "name#1.png"},
  };
  signIn();
  for (const auto& [uri, name, target, file] : cases) {
    SCOPED_TRACE(uri);
    const std::string product = writeProduct("for " + file);
    desktop.install(file, {.launchPath = product});

    carryOut({.id = uri, .uri = uri, .name = name, .product = file});

    EXPECT_EQ(targetsAskedOf(server).back(), target);
    const std::filesystem::path opened = argumentsOf(product).at(0);
    EXPECT_EQ(opened.filename(), file);
    EXPECT_TRUE(support::readFile(opened) == asset);
  }
}

TEST_F(Delivery, ChoosesTheServerOfTheCloudThenTheFeatureThenTheConfiguration) {
  const std::string address = server.origin();
  int count = 0;
  const auto serverUsedFor = [&](const std::string& cloudId) {
    const std::string id = std::to_string(++count);
    carryOut({.id = id,
              .otherPayload =
                  R"({"id":)" + id + R"(,"asset":{"uri":"/a","cloudId":")" + cloudId + R"("}})"});
    return targetsAskedOf(server).back();
  };
  const auto entry = [](const std::string& state, const std::string& children) {
    return std::string(R"(<feature-entry id=")") + p2d::kAssetServerFeatureKey + R"(" state=")" +
           state + R"(">)" + children + "</feature-entry>";
  };
  const auto announce = [&](const std::string& entries) {
    host.deliver("UserContextData", branch("feature-response", entries));
  };
  const auto cloud = [](const std::string& id, const std::string& url) {
    return branch("cloud", leaf("id", id) + leaf("assetStorageUri", url));
  };
  const std::string configuration =
      support::writeFile(support::scratchPath("config.xml"),
                         R"(<WyConfig><config><namespace name="vexo.notificationManager">)"
                         R"(<property name="P2DAssetServerURL">)" +
                             address + "/configured</property></namespace></config></WyConfig>");
  host.setReply("GetLocalConfigXmlPath", leaf("output", configuration));
  host.finalize();
  host.initialize();
  host.deliver("SignInComplete");

  announce("");
  EXPECT_EQ(serverUsedFor(""), "/configured/temp/a");

  announce(entry("ENABLED", leaf("data", address + "/first")) +
           entry("ENABLED", leaf("data", address + "/feature")));
  announce(entry("DISABLED", leaf("data", address + "/disabled")) + entry("ENABLED", ""));
  host.deliver("UpdateCloudList",
               branch("clouds", cloud("one", address + "/old") + cloud("one", address + "/cloud") +
                                    cloud("empty", "")));
  EXPECT_EQ(serverUsedFor("one"), "/cloud/temp/a");
  EXPECT_EQ(serverUsedFor("empty"), "/feature/temp/a");
  EXPECT_EQ(serverUsedFor("unknown"), "/feature/temp/a");

  host.deliver("UpdateCloudList", "not XML");
  announce(entry("ENABLED", "<other/>"));
  EXPECT_EQ(serverUsedFor("one"), "/configured/temp/a");
}

}  // namespace
