#include "module/frame/platform_lock.h"

#include <gtest/gtest.h>

#include <thread>

using testing::ExitedWithCode;

namespace {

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
