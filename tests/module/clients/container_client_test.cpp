#include "module/clients/container_client.h"

#include <functional>

#include "module/hosted_test.h"
#include "module/records/record_comparison.h"

using support::flattened;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

namespace {

using Client = ContainerClient;

const ContainerClientInfo kInfo{"id", "2", "1", "UI", "3"};
const ActionReceiverClientInfo kThisClient{"id", "2", "1"};
const ActionReceiverClientInfo kOtherClient{"other", "", ""};

class Container : public HostedTest {
 protected:
  /// `call` sends one request, and succeeds only when the reply is exactly "true".
  void expectConfirms(const std::function<bool()>& call, const std::string& mode,
                      const std::string& message, const std::string& payload = "<container/>") {
    for (const std::string reply : {"true", "True", "true ", ""}) {
      host.setReply(message, reply);
      EXPECT_EQ(call(), reply == "true") << message;
      expectSent(mode + message + ": " + payload);
    }
  }

  template <class Record>
  void expectSendsRecord(auto method, const std::string& mode, const std::string& message) {
    Record record;
    Record expected;
    if constexpr (requires { record.actionReceiverClientInfo; }) {
      record.actionReceiverClientInfo = kOtherClient;
      expected.actionReceiverClientInfo = kThisClient;
    }
    expectConfirms([&] { return std::invoke(method, client, record); }, mode, message,
                   flattened(expected.toXmlString()));
    EXPECT_EQ(record, expected);
  }

  void expectSent(const std::string& request) {
    EXPECT_THAT(takeRequests(), ElementsAre("id/2/1 > Applet UI/3/ " + request));
  }

  Client client{kInfo, &gateway};
};

TEST_F(Container, SendsEachPlainRequestInItsMode) {
  const std::tuple<bool (Client::*)(), const char*, const char*> requests[] = {
      {&Client::hideStatusBar, "async ", "HideStatusBar"},
      {&Client::ShowFileOpenDialog, "async main ", "ShowFileOpenDialog"},
      {&Client::ShowProxyDialog, "async ", "ShowProxyDialog"},
      {&Client::showNavigationBar, "async ", "ShowNavigationBar"},
      {&Client::hideNavigationBar, "async ", "HideNavigationBar"},
      {&Client::hideHeaderBar, "async ", "HideHeaderBar"},
      {&Client::enableSignOut, "async ", "EnableSignOut"},
      {&Client::disableSignOut, "async ", "DisableSignOut"},
      {&Client::enableMainWindowToHide, "async ", "EnableMainWindowToHide"},
      {&Client::disableMainWindowToHide, "async ", "DisableMainWindowToHide"},
      {&Client::openHelpLink, "async ", "OpenHelpLink"},
      {&Client::enableQuit, "async ", "EnableQuit"},
      {&Client::disableQuit, "async ", "DisableQuit"},
      {&Client::enablePreferences, "async ", "EnablePreferences"},
      {&Client::disablePreferences, "async ", "DisablePreferences"},
      {&Client::restartHalvix, "async ", "RestartHalvix"},
      {&Client::isOfflineMode, "", "IsOfflineMode"},
      {&Client::ShowContainerWindow, "", "ShowContainerWindow"},
      {&Client::ShowReLaunchDialog, "", "ShowReLaunchDialog"},
  };
  for (const auto& [method, mode, message] : requests) {
    expectConfirms(std::bind_front(method, &client), mode, message);
  }
  expectConfirms([&] { return client.showWaitingSpinnerToUI(); }, "", "ShowWaitingSpinner", "");
}

TEST_F(Container, PassesTheCallersDataOn) {
  const std::tuple<bool (Client::*)(const std::string&), const char*, const char*> requests[] = {
      {&Client::ShowFileOpenDialog, "async main ", "ShowFileOpenDialogWithData"},
      {&Client::showBottomBarWithClose, "async ", "ShowBottomBarWithClose"},
      {&Client::removeBottomBarWithClose, "async ", "RemoveBottomBarWithClose"},
  };
  for (const auto& [method, mode, message] : requests) {
    expectConfirms(std::bind_front(method, &client, "data"), mode, message, "data");
  }
  client.doHostFileSanityCheckAndShowErrorIfAny("data");
  expectSent("async DoHostFileSanityCheckAndShowErrorIfAny: data");
  client.removeHostFileIssueUIBar();
  expectSent("async RemoveHostFileIssueUIBar: ");

  SelfUpdateData update{{{"b", "2"}, {"a", "<"}}};
  expectConfirms([&] { return client.doSelfUpdate(update); }, "", "DoSelfUpdate",
                 "<SelfUpdateData><arguments><argument><key>a</key><value>&lt;</value></argument>"
                 "<argument><key>b</key><value>2</value></argument></arguments></SelfUpdateData>");
}

TEST_F(Container, SendsRecordsWithItselfAsTheirReceiver) {
  expectSendsRecord<AlertData>(&Client::showAlert, "", "ShowAlert");
  expectSendsRecord<AlertData>(&Client::ShowContinueOfflineBar, "", "ShowContinueOfflineBar");
  expectSendsRecord<AlertWithListData>(&Client::showAlertWithList, "async ", "ShowAlertWithList");
  expectSendsRecord<StatusBarData>(&Client::showStatusBar, "async ", "ShowStatusBar");
  expectSendsRecord<DockData>(&Client::updateDock, "async ", "UpdateDock");
  expectSendsRecord<PinData>(&Client::pinNavigationTab, "async ", "PinNavigationTab");
  expectSendsRecord<HeaderBarData>(&Client::showHeaderBar, "async ", "ShowHeaderBar");
  expectSendsRecord<NotificationIconData>(&Client::changeNotificationIcon, "async ",
                                          "ChangeNotificationIcon");
  expectSendsRecord<TrayNotificationData>(
      [](Client& client, auto& record) { return client.showTrayNotification(record, false); },
      "async ", "ShowTrayNotification");
}

TEST_F(Container, ADerivedClientMayKeepTheReceiverAndAddressAnotherKindOfTarget) {
  struct Derived : Client {
    explicit Derived(ExternalGatewayBase* gateway)
        : Client({"id", "2", "1", "UI", "3", "Container"}, gateway) {
      autoFillClientInfo = false;
    }
  } derived(&gateway);

  TrayNotificationData record;
  record.actionReceiverClientInfo = kOtherClient;
  for (const bool force : {false, true}) {
    derived.showTrayNotification(record, force);
    EXPECT_EQ(record.actionReceiverClientInfo, force ? kThisClient : kOtherClient);
    EXPECT_THAT(takeRequests(), ElementsAre(HasSubstr("> Container UI/3/")));
  }
}

TEST_F(Container, ReadsRepliesThatAreMoreThanAConfirmation) {
  for (const std::string reply : {"12ab", "PII_ShowingNow", ""}) {
    for (const char* message : {"CurrentNotificationIcon", "LaunchKRDJumpURL", "OpenKRDJumpURL",
                                "GetUserProfileXml", "GetConfigParams", "showPII"}) {
      host.setReply(message, reply);
    }
    EXPECT_EQ(client.currentNotificationIcon(), reply);
    expectSent("CurrentNotificationIcon: ");
    EXPECT_EQ(client.launchKRDJumpUrl("data"), reply);
    expectSent("LaunchKRDJumpURL: data");
    EXPECT_EQ(client.showPII(), reply != "PII_ShowingNow");
    expectSent("showPII: <container/>");

    std::string out = "old";
    EXPECT_EQ(client.getConfigParams("data", out), !reply.empty());
    EXPECT_EQ(out, reply.empty() ? "old" : reply);
    expectSent("GetConfigParams: data");
    EXPECT_EQ(client.getProfileDataXml(out), !reply.empty());
    EXPECT_EQ(out, reply);
    expectSent("GetUserProfileXml: ");

    KRDJumpUrlData jump{"a", "b", "", "d", "e", "f", "g"};
    EXPECT_EQ(client.openKRDJumpUrl(jump), reply == "12ab" ? 12 : 0);
    expectSent(
        "OpenKRDJumpURL: <JumpUrlData><clientId>a</clientId><redirectURI>b</redirectURI><scope/>"
        "<responseType>d</responseType><proxyUserName>e</proxyUserName><proxyPassword>f"
        "</proxyPassword><errorHandlingEnabled>g</errorHandlingEnabled></JumpUrlData>");
  }
}

TEST_F(Container, ReadsProxyCredentialsAndLogsNoPartOfThem) {
  host.initialize();
  const auto reply = [](const std::string& password) {
    return "<proxy-preferences><proxy-password>" + password +
           "</proxy-password></proxy-preferences>";
  };
  const std::tuple<std::string, bool, const char*> cases[] = {
      {"<proxy-preferences><proxy-user>me</proxy-user></proxy-preferences>", true, "me:old"},
      {reply("a&amp;hunter"), true, "old:a&hunter"},
      {"", false, "old:old"},
      {"hunter", false, "old:old"},
      // A host that forgets to escape the password.
      {reply("a&hunter;"), false, "old:old"},
      {reply("a<hunter>"), false, "old:old"},
      {reply("a<b hunter"), false, "old:old"},
  };
  for (const auto& [text, succeeds, expected] : cases) {
    host.setReply("GetProxyCredentials", text);
    ProxyCredentials credentials{"old", "old"};
    EXPECT_EQ(client.getProxyCredentials(credentials), succeeds) << text;
    EXPECT_EQ(credentials.userName + ":" + credentials.password, expected);
  }
  EXPECT_THAT(takeRequests().back(), EndsWith("UI/3/ GetProxyCredentials: <container/>"));
  for (const auto& line : host.logLines.all()) EXPECT_THAT(line.text, Not(HasSubstr("hunter")));
}

}  // namespace
