#include "module/clients/cmd_cntr_client.h"

#include "module/hosted_test.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class CommandCentre : public HostedTest {
 protected:
  CmdCntrClient centre{&gateway, {"id", "2", "1"}};
};

TEST_F(CommandCentre, TakesOneWayMessages) {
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

TEST_F(CommandCentre, SaysYesWithExactlyOne) {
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

TEST_F(CommandCentre, IsNotAskedAboutAnEmptyId) {
  host.setReply("getProcessId", "4711");
  host.setReply("getAppPath", "/app");
  EXPECT_EQ(centre.getProcessId(""), 0);
  EXPECT_FALSE(centre.launchApp("", /*focus=*/false, "", /*isAsync=*/true));
  EXPECT_THAT(takeRequests(), IsEmpty());
  EXPECT_EQ(centre.getProcessId("app"), 4711);
  EXPECT_EQ(centre.getAppPath("app"), "/app");
}

}  // namespace
