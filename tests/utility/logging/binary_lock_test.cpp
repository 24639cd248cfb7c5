#include "utility/logging/binary_lock.h"

#include <gtest/gtest.h>
#include <sys/sem.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/descriptor.h"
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
  // A writer that was stopped while attached leaves the set behind.
  ~BinaryLockTest() override { support::removeLogLocks(support::scratchPath()); }

  int setId() const { return support::logLockOf(path); }

  /// Makes the set of the file's lock, as its first writer does, in a process that then ends
  /// without freeing the lock: the set stays with both semaphores at 0.
  void makeTheSetAndDie() const {
    support::ForkedProcess maker([&] {
      return ::semget(::ftok(path.c_str(), kProject), 2, IPC_CREAT | IPC_EXCL | 0666) >= 0;
    });
    ASSERT_TRUE(maker.succeeded());
  }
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

TEST_F(BinaryLockTest, FreesTheLockOfASetThatNobodyHasUsed) {
  makeTheSetAndDie();
  ASSERT_TRUE(lock.create(path, kProject));
  EXPECT_TRUE(lock.signal());

  BinaryLock second;
  ASSERT_TRUE(second.create(path, kProject));
  EXPECT_FALSE(second.signal()) << "only the first to attach frees the lock";
  lock.release();
  EXPECT_TRUE(second.signal());
}

TEST_F(BinaryLockTest, AdmitsOneWriterAtATimeWhenSeveralFindTheSetUnused) {
  constexpr int kWriters = 8;
  constexpr int kRounds = 50;
  constexpr unsigned kSecondsForAWriter = 60;
  makeTheSetAndDie();
  const std::string count = support::writeFile(support::scratchPath("count"), "0");
  std::array<int, 2> starter{};
  ASSERT_EQ(::pipe(starter.data()), 0);
  const platform::Descriptor starts(starter[0]);
  const platform::Descriptor start(starter[1]);
  // Each round adds 1 to the number in the file, which loses additions unless one writes at a time.
  const auto writeRounds = [&] {
    // A writer that waits for ever is ended, so that the fault shows as a failure.
    ::alarm(kSecondsForAWriter);
    char go = 0;
    BinaryLock own;
    if (::read(starts.get(), &go, 1) != 1 || !own.create(path, kProject)) return false;
    for (int round = 0; round < kRounds; ++round) {
      if (!own.wait()) return false;
      const int before = std::stoi(support::readFile(count));
      std::this_thread::yield();
      support::writeFile(count, std::to_string(before + 1));
      own.release();
    }
    return own.finalize();
  };
  std::vector<std::unique_ptr<support::ForkedProcess>> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.push_back(std::make_unique<support::ForkedProcess>(writeRounds));
  }
  // All of them at once, so that they attach at the same time.
  ASSERT_EQ(::write(start.get(), std::string(kWriters, 'x').data(), kWriters), kWriters);
  for (const auto& writer : writers) EXPECT_TRUE(writer->succeeded());
  EXPECT_EQ(support::readFile(count), std::to_string(kWriters * kRounds));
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
