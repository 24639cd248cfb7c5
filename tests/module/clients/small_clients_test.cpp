#include "module/clients/analytics_records.h"
#include "module/clients/cmd_cntr_client.h"
#include "module/clients/notification_manager_client.h"
#include "module/clients/notification_manager_localization.h"
#include "module/hosted_test.h"

using support::flattened;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class Clients : public HostedTest {
 protected:
  NotificationManagerClient tray{&gateway, {"id", "2", "1"}};
  CmdCntrClient centre{&gateway, {"id", "2", "1"}};
};

TEST_F(Clients, TheTrayFillsOnlyTheEmptyFieldsOfTheReceiver) {
  host.setReply("ShowTrayNotification", "shown");
  TrayNotificationData record;
  record.actionReceiverClientInfo.id = "X";
  EXPECT_EQ(tray.showTrayNotification(record, /*isAsync=*/true, /*mainThread=*/false), "shown");
  EXPECT_EQ(record.actionReceiverClientInfo, (ActionReceiverClientInfo{"X", "2", "1"}));
  tray.removeTrayNotification("t7", /*isAsync=*/false, /*mainThread=*/true);

  const std::string route = "id/2/1 > Applet TrayNotificationManager_CoreExt/1.0/ ";
  EXPECT_THAT(takeRequests(),
              ElementsAre(route + "async ShowTrayNotification: " + flattened(record.toXmlString()),
                          route + "main RemoveTrayNotification: t7"));
}

TEST_F(Clients, TheCommandCentreTakesOneWayMessages) {
  EXPECT_TRUE(centre.sendMessageToCmdCntr("m", "x", "T", "3", "4"));
  for (const auto send :
       {&CmdCntrClient::sendMessageToHalvix, &CmdCntrClient::sendMessageToQoLibrary,
        &CmdCntrClient::sendMessageToQoXProcess, &CmdCntrClient::sendBroadcastMessage}) {
    EXPECT_TRUE((centre.*send)("m", "x"));
    EXPECT_FALSE((centre.*send)("", "x"));
  }
  EXPECT_THAT(takeRequests(),
              ElementsAre("id/2/1 > CmdCtr T/3/4 async m: x", "id/2/1 > CmdCtr HLVX// async m: x",
                          "id/2/1 > CmdCtr LIBS// async m: x", "id/2/1 > CmdCtr QoXP// async m: x",
                          "id/2/1 > CmdCtr Broadcast// async m: x"));
}

TEST_F(Clients, TheCommandCentreSaysYesWithExactlyOne) {
  for (const std::string reply : {"1", "1\n", "true", ""}) {
    for (const char* message : {"isAppInstalled", "isAppRunning", "launchApp"}) {
      host.setReply(message, reply);
    }
    EXPECT_EQ(centre.isAppInstalled("app"), reply == "1");
    EXPECT_EQ(centre.isAppRunning("app"), reply == "1");
    EXPECT_EQ(centre.launchApp("app", /*focus=*/true, "a&b", /*isAsync=*/false), reply == "1");
    EXPECT_TRUE(centre.launchApp("app", /*focus=*/false, "", /*isAsync=*/true));
    EXPECT_THAT(
        takeRequests(),
        ElementsAre("id/2/1 > CmdCtr // isAppInstalled: app",
                    "id/2/1 > CmdCtr // isAppRunning: app",
                    "id/2/1 > CmdCtr // launchApp: <xmlData><specifier>app</specifier>"
                    "<focus>1</focus><cmdLine>a&amp;b</cmdLine></xmlData>",
                    "id/2/1 > CmdCtr // async launchApp: <xmlData><specifier>app</specifier>"
                    "<focus>0</focus><cmdLine/></xmlData>"));
  }
}

TEST_F(Clients, TheCommandCentreIsNotAskedAboutAnEmptyId) {
  host.setReply("getProcessId", "4711");
  host.setReply("getAppPath", "/app");
  EXPECT_EQ(centre.getProcessId(""), 0);
  EXPECT_FALSE(centre.launchApp("", /*focus=*/false, "", /*isAsync=*/true));
  EXPECT_THAT(takeRequests(), IsEmpty());
  EXPECT_EQ(centre.getProcessId("app"), 4711);
  EXPECT_EQ(centre.getAppPath("app"), "/app");
}

TEST(Localization, FillsOnlyTheFirstPlaceholder) {
  const std::tuple<const char*, bool, const char*> cases[] = {
      {"{0}", true, "a <{0}> b {0}"}, {"", true, "a {0} b {0}"}, {"{1}", false, "a {0} b {0}"}};
  for (const auto& [token, result, expected] : cases) {
    std::string text = "a {0} b {0}";
    EXPECT_EQ(NotificationManagerLocalization::getModifiedLocString(text, token, "<{0}>"), result);
    EXPECT_EQ(text, expected);
  }
}

std::string xmlOf(const auto& record) {
  std::string xml;
  EXPECT_TRUE(record.toXMLString(xml));
  return flattened(xml);
}

TEST(Analytics, AnEventLeavesOutItsEmptyOptionalFields) {
  EXPECT_EQ(xmlOf(Analytics::WBLEvent()), "<event><eventCode/><eventParamData/></event>");

  Analytics::WBLEvent event{{}, "a", "b", "c", "d", "e", "f"};
  EXPECT_TRUE(event.addEventAttribute("n", "<"));
  EXPECT_TRUE(event.addEventAttribute("n", ""));
  EXPECT_FALSE(event.addEventAttribute(nullptr, "") || event.addEventAttribute("", nullptr));
  EXPECT_EQ(xmlOf(event),
            "<event><eventCode>a</eventCode><eventSubCode>b</eventSubCode><userGuid>c</userGuid>"
            "<eventReqActionCode>d</eventReqActionCode><userTID>e</userTID><blob>f</blob>"
            "<eventParamData><eventParam name=\"n\">&lt;</eventParam><eventParam name=\"n\"/>"
            "</eventParamData></event>");

  EXPECT_EQ(xmlOf(Analytics::ClientAppDescriptor{"a", "", "c"}),
            "<ClientAppDescriptor><clientAppName>a</clientAppName><clientAppVersion/>"
            "<wblPrefix>c</wblPrefix></ClientAppDescriptor>");
}

}  // namespace
