#include "module/core/notification_manager.h"

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "module/hosted_test.h"
#include "support/eventually.h"
#include "support/sandbox.h"
#include "utility/os_utils.h"

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::IsSupersetOf;

namespace {

/// Notes what happens to it. One of the type "Broken" reports failure.
class NotingModule : public NotificationManagerBase {
 public:
  NotingModule(std::string type, std::vector<std::string>& notes)
      : type(std::move(type)), notes(notes) {}
  ~NotingModule() override { note("deleted"); }

  bool getModuleType(std::string& out) override {
    out = type;
    return true;
  }
  bool initializeModule(ModuleFunctionMapper& handlers) override {
    handlers.add(type + ".Echo", &NotingModule::echo, this);
    handlers.add("SignedOut", &NotingModule::echo, this);
    return note("initialized");
  }
  bool finalizeModule() override { return note("finalized"); }
  bool processIncomingMessage(const std::string& name, const std::string& data) override {
    if (data == "throw") throw std::runtime_error("100%s");
    return note(name + " " + data);
  }
  void readPreferences() override {}

 private:
  ProcessMessageOutput echo(const std::string& payload) { return payload; }
  bool note(const std::string& event) {
    notes.push_back(type + " " + event);
    return type != "Broken";
  }

  const std::string type;
  std::vector<std::string>& notes;
};

void throwInsteadOfLogging(int, const char*, const char*, const char*, const char*, const char*,
                           ...) {
  throw std::runtime_error("no log");
}

/// The stand-in's send, whose release then throws once it has freed the reply.
const char* sendWithAReleaseThatThrows(const MessageStruct* record, ReleaseFunction* outRelease) {
  const char* reply = host::StandInHost::callbacks().hostSendMessage(record, outRelease);
  if (*outRelease) {
    *outRelease = [](const void* text) -> bool {
      std::free(const_cast<void*>(text));
      throw std::runtime_error("no release");
    };
  }
  return reply;
}

/// What the modules of this program have noted.
std::vector<std::string> moduleNotes;

class Manager : public HostedTest {
 protected:
  Manager() { moduleNotes.clear(); }
  ~Manager() override { host.finalize(); }

  void start() {
    host.initialize(kStartUp);
    notes.clear();
    takeLog();
    takeRequests();
  }

  static constexpr const char* kStartUp =
      "<CommandLineArguments><appletID>id</appletID><appletVersion>2</appletVersion>"
      "<appletInstanceID>7</appletInstanceID><appletDIR>/%s</appletDIR></CommandLineArguments>";

  NotificationManager& manager = *NotificationManager::GetInstance();
  Texts& notes = moduleNotes;
};

TEST_F(Manager, StartsAndEndsEveryModuleOnceAlsoOneThatFails) {
  EXPECT_EQ(host.initialize(kStartUp), 0);
  EXPECT_THAT(
      takeLog(),
      ElementsAre(std::string("30 /: Initialize called: ") + kStartUp,
                  "10 NotificationManager/: initialize called",
                  "50 NotificationManager/: Module initialization failed for module : Broken"));
  const ContainerClient* client = manager.getContainerClient();
  takeRequests();

  host.initialize();
  EXPECT_EQ(manager.getContainerClient(), client);
  EXPECT_THAT(takeRequests(), IsEmpty());
  takeLog();

  EXPECT_EQ(host.finalize(), 0);
  EXPECT_THAT(
      takeLog(),
      ElementsAre("30 /: Finalize called: ", "10 NotificationManager/: finalize called",
                  "50 NotificationManager/: Module finalization failed for module : Broken"));
  EXPECT_THAT(notes, ElementsAre("Broken initialized", "Sound initialized", "Broken finalized",
                                 "Sound finalized", "Broken deleted", "Sound deleted"));
}

TEST_F(Manager, HandsTheHostsMessagesToEveryModule) {
  start();
  const std::pair<std::string, std::string> messages[] = {
      {"UserContextData", ""},
      {"SignInComplete", "signin complete"},
      {"SignedOut", "signout"},
      {"SigningOut", "SigningOut"},
      {"proxyCredentialsUpdated", "proxyCredentialsUpdated"},
      {"NoNetworkErrorRetry", "NoNetworkErrorRetry"},
      {"NoNetworkErrorRetryCancel", "NoNetworkErrorRetryCancel"},
      {"UpdateCloudList", "UpdateCloudList"},
      {"TimestampDrift", "TimestampDrift"},
  };
  for (const auto& [name, event] : messages) {
    EXPECT_EQ(host.deliver(name, "not XML"), "Success");
    EXPECT_THAT(std::exchange(notes, {}),
                ElementsAre("Broken " + name + " not XML", "Sound " + name + " not XML"));
    const auto line =
        "20 NotificationManager/: Received " + event + " event for NotificationManager...";
    EXPECT_EQ(takeLog(), event.empty() ? Texts{} : Texts{line});
  }
}

TEST_F(Manager, HandsATrayActionOnlyToTheModuleThatItNames) {
  start();
  const std::string data = "<moduleData><id>5</id></moduleData>";
  const std::pair<std::string, const char*> actions[] = {
      {"<data><module>Sound</module>" + data + "</data>", "Success"},
      {"<data><module>sound</module>" + data + "</data>", "Success"},
      {"<data><module>Sound</module></data>", "Failure"},
      {"<data>" + data + "</data>", "Failure"},
      {"not XML", "Failure"},
  };
  for (const auto& [payload, reply] : actions) {
    EXPECT_EQ(host.deliver("onOSTrayAction", payload), reply) << payload;
  }
  EXPECT_THAT(notes, ElementsAre("Sound onOSTrayAction " + data));
}

TEST_F(Manager, AModuleAnswersItsOwnMessagesUntilItIsFinalized) {
  start();
  EXPECT_EQ(host.deliver("Sound.Echo", "hello"), "hello");
  host.finalize();
  EXPECT_EQ(host.deliver("Sound.Echo", "hello"), "");
  EXPECT_EQ(host.deliver("SignedOut"), "Success");
}

TEST_F(Manager, NoExceptionReachesTheHost) {
  start();
  EXPECT_EQ(host.deliver("SignedOut", "throw"), "Failure");
  host.finalize();
  host.setResponder("LocalizeData", [](const auto&) -> std::string { throw 42; });
  EXPECT_EQ(host.initialize(), 0);
  EXPECT_THAT(takeLog(), IsSupersetOf({"50 /: Exception in initialize: unknown exception",
                                       "50 /: Exception in processMessage: 100%s"}));

  InitializationStructure throwing{.hostLogMessage = &throwInsteadOfLogging};
  EXPECT_EQ(host.initialize(kStartUp, throwing), 0);
  EXPECT_EQ(host.finalize(), 0);
  host.initialize();

  // Ends as a send that throws, though the reply had been taken.
  host.finalize();
  host.setReply("LocalizeData", "<localizedData/>");
  takeLog();
  InitializationStructure releaseThrows = host::StandInHost::callbacks();
  releaseThrows.hostSendMessage = &sendWithAReleaseThatThrows;
  EXPECT_EQ(host.initialize(kStartUp, releaseThrows), 0);
  EXPECT_THAT(takeLog(), Contains("50 /: Exception in initialize: no release"));
  EXPECT_EQ(host.finalize(), 0);
  host.initialize(kStartUp);
  EXPECT_EQ(host.deliver("Sound.Echo", "hello"), "hello");
}

TEST_F(Manager, FetchesTheDisplayTextsAndThenTheHostsVersion) {
  host.initialize(kStartUp);
  const auto& shown = manager.getDisplayData();
  const std::tuple<std::string, std::string, std::string> texts[] = {
      {shown.downloadErrorGeneral, "DOWNLOAD_ERROR_GENERAL",
       "Unable to download file. Please try sending it from your device again."},
      {shown.downloadErrorNoNetwork, "DOWNLOAD_ERROR_NONETWORK", "No internet connection"},
      {shown.downloadErrorProxy, "DOWNLOAD_ERROR_PROXY",
       "Authenticating proxy servers are not supported at this time. Please contact your system "
       "administrator or adjust your system's proxy settings."},
      {shown.installProduct, "INSTALL_PRODUCT",
       "Please install {0} to open the file sent from your device."},
      {shown.launchError, "LAUNCH_ERROR",
       "Unable to open file. Please try sending it from your device again."},
      {shown.osTrayTitle, "OSTRAY_TITLE", "Send to Desktop"},
  };
  Texts expected;
  for (const auto& [field, key, english] : texts) {
    EXPECT_EQ(field, english);
    expected.push_back(
        "id/2/1 > Applet LocManager_CoreExt/1.0/ LocalizeData: <localize>"
        "<appletID>NotificationManager_CoreExt</appletID><appletVersion>1.0</appletVersion>"
        "<path>/%s/Resources/NotificationManager/Dictionary</path><localizeData><data>"
        "$$$/NotificationManager/P2D_" +
        key + "=" + english + "</data></localizeData></localize>");
  }
  expected.push_back("id/2/1 > Applet WyContainer_BL/1.0/ GetApplicationVersion: <noxml/>");
  EXPECT_THAT(takeRequests(), ElementsAreArray(expected));

  host.finalize();
  host.setReply("LocalizeData", "<localizedData><too><data>deep</data></too></localizedData>");
  host.initialize();
  EXPECT_EQ(shown.osTrayTitle, "");
}

TEST_F(Manager, ItsClientsSpeakInItsName) {
  start();
  manager.getContainerClient()->isOfflineMode();
  manager.getCmdCntrClient()->getAppPath("x");
  manager.getNotificationManagerClient()->sendMessageToTrayNotificationManager("m", "x", false);
  manager.sendAsyncMessageToGq("m", "x");
  EXPECT_THAT(takeRequests(),
              ElementsAre("id/2/1 > Applet WyContainer_BL/1.0/ IsOfflineMode: <container/>",
                          "id/2/1 > CmdCtr // getAppPath: x",
                          "id/2/1 > Applet TrayNotificationManager_CoreExt/1.0/ m: x",
                          "id/2/1 > Applet PXREngine/1.0/ async m: x"));
}

TEST_F(Manager, AnAnalyticsEventGetsTheFactsAboutTheSystem) {
  support::setEnvironment("LANG", "de_DE.UTF-8");
  start();
  Analytics::WBLEvent event{.params = {{"own", "1"}}, .eventCode = "code"};
  manager.getAnalyticsManager().sendAnalyticsData(event);

  TAVOUtils::OSUtils::OSVersion version;
  std::string versionText;
  ASSERT_TRUE(TAVOUtils::OSUtils::GetCurrentOSVersion(version));
  TAVOUtils::OSUtils::GetOSVersionStringFromOSVersion(version, versionText);
  EXPECT_EQ(event.params,
            (decltype(event.params){
                {"own", "1"}, {"OS", "Mac"}, {"OSVersion", versionText}, {"OS_Lang", "de_DE"}}));

  std::string xml;
  event.toXMLString(xml);
  EXPECT_THAT(takeRequests(),
              ElementsAre("id/2/1 > Applet Analytics_CoreExt/1.0/ vexo.analytics.wbl.sendEvent: " +
                          support::flattened(xml)));
  EXPECT_THAT(takeLog(), ElementsAre("10 NotificationManager/: "
                                     "Sending Analytics event for NotificationManager : " +
                                     xml));
}

TEST_F(Manager, AnotherThreadMayReadTheSessionWhileItChanges) {
  const std::string id(100, 'x');
  manager.setLatestServerTime(0);
  const std::jthread reader([&] {
    EXPECT_TRUE(support::eventually([&] {
      return manager.getUserID() == "user " + id && manager.getDeviceId() == "device " + id &&
             manager.getLatestServerTime() == 1LL << 40;
    }));
  });
  manager.setUserID("user " + id);
  manager.setDeviceId("device " + id);
  manager.setLatestServerTime(1LL << 40);
}

}  // namespace

// The push-to-desktop module lies in a higher layer, so this program has two modules of its own in
// place of the built-in ones.
void NotificationManager::addBuiltInModules() {
  for (const char* type : {"Broken", "Sound"}) {
    modules.push_back(std::make_unique<NotingModule>(type, moduleNotes));
  }
}
