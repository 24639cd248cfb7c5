#include "utility/logging/binary_lock.h"

#include <gtest/gtest.h>
#include <sys/sem.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include "support/eventually.h"
#include "support/forked_process.h"
#include "support/log_locks.h"
#include "support/sandbox.h"
#include "utility/scope_exit.h"

using support::eventually;
using tavo::BinaryLock;

namespace {

constexpr int kProject = support::kLogLockProject;

class BinaryLockTest : public testing::Test {
 protected:
  // A process that crashed may have left a set behind for an earlier file of the same number.
  BinaryLockTest() { support::removeLogLocks(support::scratchPath()); }

  int setId() const { return support::logLockOf(path); }
  bool somebodyWaits() const { return ::semctl(setId(), 1, GETNCNT) == 1; }

  const std::string path = support::writeFile(support::scratchPath("a.log"), "");
  BinaryLock lock;
};

TEST_F(BinaryLockTest, FailsWithoutAFileOrASet) {
  EXPECT_FALSE(lock.create(support::scratchPath("missing"), kProject));
  EXPECT_FALSE(lock.wait() || lock.signal() || lock.release());
  EXPECT_EQ(lock.getReferenceCount(), -1);
  EXPECT_TRUE(lock.finalize());

  ASSERT_TRUE(lock.create(path, kProject));
  ::semctl(setId(), 0, IPC_RMID);
  EXPECT_FALSE(lock.wait());
  EXPECT_FALSE(lock.finalize());
}

TEST_F(BinaryLockTest, IsOpenToEveryUserAndGoesWithItsLastAttachment) {
  ASSERT_TRUE(lock.create(path, kProject));
  ASSERT_TRUE(lock.create(path, kProject));
  semid_ds status{};
  ::semctl(setId(), 0, IPC_STAT, &status);
  EXPECT_EQ(status.sem_perm.mode & 0777, 0666);

  ASSERT_TRUE(lock.wait());
  {
    BinaryLock second;
    ASSERT_TRUE(second.create(path, kProject));
    EXPECT_EQ(second.getReferenceCount(), 2);
    EXPECT_FALSE(second.signal()) << "attaching must not free the lock";
    lock.release();
    EXPECT_TRUE(second.signal());
  }
  EXPECT_EQ(lock.getReferenceCount(), 1);
  EXPECT_TRUE(lock.finalize());
  EXPECT_LT(setId(), 0);
}

TEST_F(BinaryLockTest, IsGivenBackByAProcessThatIsKilled) {
  const std::string holding = support::scratchPath("holding");
  support::ForkedProcess holder([&] {
    BinaryLock own;
    return own.create(path, kProject) && own.wait() && std::filesystem::create_directory(holding) &&
           eventually([] { return false; });
  });
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(holding); }));
  ASSERT_TRUE(lock.create(path, kProject));
  EXPECT_EQ(lock.getReferenceCount(), 2);

  std::thread waiter([&] { EXPECT_TRUE(lock.wait()); });
  EXPECT_TRUE(eventually([&] { return somebodyWaits(); }));
  holder.kill();
  waiter.join();

  EXPECT_TRUE(lock.finalize());
  EXPECT_GE(setId(), 0) << "the dead process stays counted";
  support::removeLogLocks(support::scratchPath());
  EXPECT_LT(setId(), 0);
}

TEST_F(BinaryLockTest, GoesOnWaitingAfterASignal) {
  const auto previous = std::signal(SIGUSR1, [](int /*signal*/) {});
  const TAVOUtils::ScopeExit restore([&] { std::signal(SIGUSR1, previous); });
  ASSERT_TRUE(lock.create(path, kProject) && lock.wait());

  std::atomic<pid_t> waiterId = 0;
  std::thread waiter([&] {
    waiterId = ::gettid();
    EXPECT_TRUE(lock.wait());
  });
  EXPECT_TRUE(eventually([&] { return somebodyWaits(); }));
  ::pthread_kill(waiter.native_handle(), SIGUSR1);
  // The kernel is asked, because the thread sanitizer puts handlers off.
  const std::string status = "/proc/self/task/" + std::to_string(waiterId) + "/status";
  const auto wasDelivered = [&] {
    return support::readFile(status).find("SigPnd:\t0000000000000000") != std::string::npos;
  };
  EXPECT_TRUE(eventually(wasDelivered) && eventually([&] { return somebodyWaits(); }));
  lock.release();
  waiter.join();
}

TEST_F(BinaryLockTest, IsNotRemovedUnderOneWhoAttachesWhileTheLastDetaches) {
  const auto comeAndGo = [&] {
    for (int round = 0; round < 5000; ++round) {
      BinaryLock own;
      ASSERT_TRUE(own.create(path, kProject) && own.wait() && own.release()) << round;
    }
  };
  {
    const std::jthread first(comeAndGo);
    const std::jthread second(comeAndGo);
  }
  EXPECT_LT(setId(), 0);
}

}  // namespace
