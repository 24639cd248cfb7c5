#include "module/frame/external_gateway_base.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

TEST(Gateway, CopiesTheReplyAndThenReleasesItOnce) {
  static std::string reply;
  static std::vector<const void*> released;
  released.clear();
  const InitializationStructure host{
      .hostSendMessage = [](const MessageStruct* message, ReleaseFunction* release) {
        *release = [](const void* text) {
          released.push_back(text);
          reply[0] = '?';
          return false;
        };
        reply = message->targetType;
        return reply == "Core" ? nullptr : reply.c_str();
      }};

  ExternalGatewayBase gateway;
  MessageObject message;
  EXPECT_EQ(gateway.sendMessage(message), "");
  EXPECT_TRUE(gateway.registerHost(&host));
  EXPECT_FALSE(gateway.registerHost(nullptr));

  EXPECT_EQ(gateway.sendMessageToCore(message), "");
  EXPECT_EQ(gateway.sendMessageToProcContainer(message), "ProcessExe");
  EXPECT_THAT(released, ElementsAre(static_cast<const void*>(reply.c_str())));
}

}  // namespace
