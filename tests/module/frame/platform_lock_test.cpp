// First, so that it shows that the installed header needs no other.
#include "platform_lock.h"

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
  PlatformLock deleted;
  ASSERT_TRUE(deleted.init());
  ASSERT_EQ(deleted.deleteLock(), 0);
  for (PlatformLock* lock : {&neverInitialised, &deleted}) {
    EXPECT_EXIT(lock->acquireLock(), ExitedWithCode(256 - 22), "");
    EXPECT_EXIT(lock->freeLock(), ExitedWithCode(256 - 23), "");
    EXPECT_EXIT(lock->deleteLock(), ExitedWithCode(256 - 24), "");
  }
}

}  // namespace
