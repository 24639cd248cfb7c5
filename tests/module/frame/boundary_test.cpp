#include <gmock/gmock.h>

#include <thread>

#include "module/frame/external_gateway_base.h"
#include "module/frame/platform_lock.h"
#include "module/frame/process_message_output.h"

using namespace std::string_literals;
using testing::ElementsAre;
using testing::ExitedWithCode;

namespace {

TEST(ProcessMessageOutput, HandsOutAStaticTextAsItIsAndItsOwnTextAsACopy) {
  const char* literal = "Success";
  ReleaseFunction release = &releaseOutputText;
  EXPECT_EQ(ProcessMessageOutput(literal).GetOutput(&release), literal);
  EXPECT_EQ(release, nullptr);
  EXPECT_STREQ(ProcessMessageOutput().GetOutput(&release), "");
  EXPECT_EQ(release, nullptr);
  EXPECT_FALSE(ProcessMessageOutput("").HasOutputData());

  ProcessMessageOutput owned("a\0b"s);
  const char* copy = owned.GetOutput(&release);
  EXPECT_STREQ(copy, "a");
  ASSERT_EQ(release, &releaseOutputText);
  EXPECT_TRUE(release(copy));

  owned.staticText = "";
  EXPECT_STREQ(owned.GetOutput(&release), "");
  EXPECT_EQ(owned.GetOutputStr(), "a\0b"s);
}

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

TEST(PlatformLock, IsRecursiveAndKeepsOtherThreadsOut) {
  PlatformLock lock;
  ASSERT_TRUE(lock.init());
  int count = 0;
  const auto countUp = [&] {
    for (int round = 0; round < 10000; ++round) {
      lock.acquireLock();
      lock.acquireLock();
      lock.freeLock();
      ++count;
      lock.freeLock();
    }
  };
  std::jthread other(countUp);
  countUp();
  other.join();
  EXPECT_EQ(count, 20000);
  EXPECT_EQ(lock.deleteLock(), 0);
}

TEST(PlatformLockDeathTest, EndsTheProcessWhenAnOperationIsRefused) {
  PlatformLock neverInitialised;
  EXPECT_EXIT(neverInitialised.acquireLock(), ExitedWithCode(256 - 22), "");
  EXPECT_EXIT(neverInitialised.freeLock(), ExitedWithCode(256 - 23), "");
  EXPECT_EXIT(neverInitialised.deleteLock(), ExitedWithCode(256 - 24), "");
}

}  // namespace
