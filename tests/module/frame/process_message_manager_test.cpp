#include "module/frame/process_message_manager.h"

#include <filesystem>

#include "module/frame/module_log.h"
#include "module/hosted_test.h"
#include "support/sandbox.h"

using testing::ElementsAre;

namespace {

class Manager : public ProcessMessageManager {
 public:
  using ProcessMessageManager::isHighDPI;
  using ProcessMessageManager::mFunctionMapper;
  using ProcessMessageManager::mFunctionMessageObjectMapper;

  static Manager* registerNew(const std::string& id) {
    auto* manager = new Manager;
    manager->appletID = manager->appletInstanceID = id;
    mInstances[id].reset(manager);
    return manager;
  }

  ProcessMessageOutput onPayload(const std::string& payload) { return appletID + ":" + payload; }
  ProcessMessageOutput onMessage(const MessageObject& message) { return message.targetType; }
};

class MessageManager : public HostedTest {
 protected:
  MessageManager() {
    kLogMessageFnPtr = callbacks.hostLogMessage;
    start(
        "<appletID>id</appletID><appletVersion>2</appletVersion>"
        "<appletInstanceID>7</appletInstanceID>");
  }

  ~MessageManager() override {
    Manager::mFunctionMapper.clear();
    Manager::mFunctionMessageObjectMapper.clear();
    manager.finalize("");
  }

  void start(const std::string& arguments) {
    const auto xml = "<x><CommandLineArguments>" + arguments + "</CommandLineArguments></x>";
    EXPECT_EQ(manager.initialize(xml.c_str(), &callbacks), 1);
  }

  std::string dispatch(const std::string& name) {
    ProcessMessageOutput output("untouched");
    const bool handled = manager.processMessage(name, "data", output, MessageObject());
    EXPECT_EQ(handled, output.GetOutputStr() != "untouched");
    return output.GetOutputStr();
  }

  Manager manager;
};

TEST_F(MessageManager, TheFirstTableThatHasTheNameDecides) {
  Manager* other = Manager::registerNew("other");
  Manager::mFunctionMessageObjectMapper.add("%n", &Manager::onMessage, other);
  EXPECT_EQ(dispatch("%n"), "untouched");
  EXPECT_THAT(takeLog(), ElementsAre("20 ProcessMessageManager/MethodNotFound: "
                                     "WARN: %n message is not defined"));

  Manager::mFunctionMessageObjectMapper.add("name", &Manager::onMessage);
  EXPECT_EQ(dispatch("name"), "Invalid");
  Manager::mFunctionMapper.add("name", &Manager::onPayload);
  EXPECT_EQ(dispatch("name"), "id:data");
  Manager::mFunctionMapper.add("name", &Manager::onPayload, other);
  EXPECT_EQ(dispatch("name"), "other:data");
}

TEST_F(MessageManager, AMessageGoesToTheInstanceThatItAddresses) {
  EXPECT_EQ(Manager::getInstance("a", /*create=*/true), nullptr);
  Manager* first = Manager::registerNew("a");
  Manager::registerNew("b");
  Manager::mFunctionMapper.add("name", &Manager::onPayload);

  MessageObject message;
  message.message = "name";
  message.targetInstanceID = "b";
  ReleaseFunction release = nullptr;
  const char* reply = processMessage(message.convertToMessageStruct(), &release);
  EXPECT_STREQ(reply, "b:");
  release(reply);

  EXPECT_TRUE(Manager::removeInstance(first));
  EXPECT_FALSE(Manager::removeInstance("a"));
  EXPECT_FALSE(Manager::removeInstance(nullptr));
  manager.finalize("");
  EXPECT_EQ(Manager::getInstance("b", /*create=*/false), nullptr);
}

TEST_F(MessageManager, SendsWithItsIdentityWhereTheMessageHasNone) {
  host.setReply("m", "reply");
  MessageObject message;
  message.message = "m";
  message.sourceID = "own";
  for (const std::string& reply : {
           manager.sendMessage(message),
           manager.sendSyncMessageToCore("m", "x"),
           manager.sendAsyncMessageToCore("m", "x"),
           manager.sendSyncMessageToContainer("m", "x"),
           manager.sendAsyncMessageToContainer("m", "x"),
           manager.sendSyncMessageToApplet("A", "3", "m", "x"),
           manager.sendAsyncMessageToApplet("A", "3", "m", "x"),
       }) {
    EXPECT_EQ(reply, "reply");
  }
  EXPECT_THAT(takeRequests(),
              ElementsAre("own/2/7 > Invalid // m: ", "id/2/7 > Core // m: x",
                          "id/2/7 > Core // async m: x", "id/2/7 > Container // m: x",
                          "id/2/7 > Container // async m: x", "id/2/7 > Applet A/3/ m: x",
                          "id/2/7 > Applet A/3/ async m: x"));
}

TEST_F(MessageManager, AsksForItsParentUntilTheCoreNamesOne) {
  const std::string question = "id/2/7 > Core // GetAppletRelation: ";
  manager.sendMessageToParent("m", "x", /*isAsync=*/false);
  host.setReply("GetAppletRelation",
                "<r><relative_name>P</relative_name><relative_version>4</relative_version></r>");
  manager.sendMessageToParent("m", "x", /*isAsync=*/true);
  manager.sendMessageToParent(MessageObject());
  EXPECT_THAT(takeRequests(),
              ElementsAre(question, "id/2/7 > Applet // m: x", question,
                          "id/2/7 > Applet P/4/ async m: x", "id/2/7 > Invalid P/4/ : "));
}

TEST_F(MessageManager, LearnsItsScreenAndItsResourcesFromTheStartUpXml) {
  const std::string folder = support::scratchPath("Notify");
  start("<isHighDPI>true</isHighDPI><appletDIR>" + folder + "</appletDIR>");
  EXPECT_FALSE(manager.isHighDPI);
  start("<isHighDPI>1</isHighDPI>");
  EXPECT_TRUE(manager.isHighDPI);

  EXPECT_EQ(manager.getResourceDir(), folder + "/resource");
  const std::string bundle = folder + "/NotifyUI.bundle/Contents/Resources";
  std::filesystem::create_directories(bundle);
  EXPECT_EQ(manager.getResourceDir(), bundle);
}

}  // namespace
