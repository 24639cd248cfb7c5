#include "utility/logging/binary_lock.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/sem.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/descriptor.h"
#include "support/eventually.h"
#include "support/forked_process.h"
#include "support/log_locks.h"
#include "support/sandbox.h"
#include "utility/scope_exit.h"

using support::EarlierLogLock;
using support::eventually;
using tavo::BinaryLock;

namespace {

/// Runs once, in the process that makes a set, before the maker takes its next step.
std::function<void()> whenASetIsMade;
/// Runs once, in the process that frees a lock, just before it does.
std::function<void()> beforeTheLockIsFreed;
/// Runs once, in the process that takes the next step on any set, just before it does.
std::function<void()> beforeTheNextStep;

}  // namespace

// The library makes its sets and takes its steps through these, so that a test can act between the
// steps of one writer.
extern "C" int semget(key_t key, int size, int flags) {
  const int id = static_cast<int>(::syscall(SYS_semget, key, size, flags));
  if (id >= 0 && (flags & IPC_EXCL) != 0 && whenASetIsMade) std::exchange(whenASetIsMade, {})();
  return id;
}

extern "C" int semop(int id, sembuf* steps, size_t count) {
  const bool frees = count > 1 && steps[0].sem_num == 1 && steps[0].sem_op == 0;
  if (frees && beforeTheLockIsFreed) std::exchange(beforeTheLockIsFreed, {})();
  if (beforeTheNextStep) std::exchange(beforeTheNextStep, {})();
  return static_cast<int>(::syscall(SYS_semtimedop, id, steps, count, nullptr));
}

namespace {

constexpr int kProject = support::kLogLockProject;

/// Lets forked processes go on together. Make it before forking them.
class StartingGate {
 public:
  StartingGate() {
    std::array<int, 2> ends{};
    if (::pipe(ends.data()) != 0) throw std::system_error(platform::lastError());
    reading = platform::Descriptor(ends[0]);
    writing = platform::Descriptor(ends[1]);
  }

  /// In a forked process: waits until the gate opens.
  bool pass() const {
    char go = 0;
    return ::read(reading.get(), &go, 1) == 1;
  }
  void open(int processes) const {
    ASSERT_EQ(::write(writing.get(), std::string(processes, 'x').data(), processes), processes);
  }

 private:
  platform::Descriptor reading;
  platform::Descriptor writing;
};

class BinaryLockTest : public testing::Test {
 protected:
  // A process that crashed may have left a set behind for an earlier file of the same number.
  BinaryLockTest() { support::removeLogLocks(support::scratchPath()); }
  // A writer that was stopped while attached leaves the set behind.
  ~BinaryLockTest() override { support::removeLogLocks(support::scratchPath()); }

  int setId() const { return support::logLockOf(path); }

  /// Makes the set of the file's lock, as its first writer does, with both semaphores at 0.
  bool makeTheSet() const {
    return ::semget(::ftok(path.c_str(), kProject), 2, IPC_CREAT | IPC_EXCL | 0666) >= 0;
  }
  /// Makes the set in a process that then ends without freeing the lock, so the set stays so.
  void makeTheSetAndDie() const {
    support::ForkedProcess maker([&] { return makeTheSet(); });
    ASSERT_TRUE(maker.succeeded());
  }
  bool somebodyWaits() const { return ::semctl(setId(), 1, GETNCNT) == 1; }
  int attachCount() const { return ::semctl(setId(), 0, GETVAL); }

  /// Each round adds 1 to the number in the counting file, which loses additions unless one writes
  /// at a time.
  bool countRounds(auto& own, int rounds) const {
    for (int round = 0; round < rounds; ++round) {
      if (!own.wait()) return false;
      const int before = std::stoi(support::readFile(count));
      std::this_thread::yield();
      support::writeFile(count, std::to_string(before + 1));
      own.release();
    }
    return true;
  }

  const std::string path = support::writeFile(support::scratchPath("a.log"), "");
  const std::string count = support::scratchPath("count");
  BinaryLock lock;
};

// A writer that waits for ever is ended, so that the fault shows as a failure.
constexpr unsigned kSecondsForAWriter = 60;

bool canMakeAPidNamespace() {
  support::ForkedProcess trial([] { return ::unshare(CLONE_NEWPID) == 0; });
  return trial.succeeded();
}

/// A process that runs `succeeds` in a new pid namespace, which cannot see the test's processes.
std::unique_ptr<support::ForkedProcess> inANewPidNamespace(const std::function<bool()>& succeeds) {
  return std::make_unique<support::ForkedProcess>([&] {
    if (::unshare(CLONE_NEWPID) != 0) return false;
    // The first process of a namespace ignores the alarm that ends a writer that waits for ever.
    support::ForkedProcess first([&] {
      support::ForkedProcess writer([&] {
        ::alarm(kSecondsForAWriter);
        return succeeds();
      });
      return writer.succeeded();
    });
    return first.succeeded();
  });
}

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

TEST_F(BinaryLockTest, FreesTheLockWithAsManyAttachedAsOneWhoFreesItLeavesRoomFor) {
  // One who frees the lock adds more than half the full count for a moment, which leaves room for
  // this many more.
  constexpr int kAttached = 16383;
  const auto attachMany = [&] {
    sembuf step{.sem_num = 0, .sem_op = kAttached, .sem_flg = 0};
    ASSERT_EQ(::semop(setId(), &step, 1), 0);
  };
  const struct {
    const char* set;
    std::function<void()> leave;
  } rows[] = {
      {"left unfreed by a maker who died",
       [&] {
         makeTheSetAndDie();
         attachMany();
       }},
      {"being made by this writer", [&] { whenASetIsMade = attachMany; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.set);
    row.leave();
    BinaryLock own;
    EXPECT_TRUE(own.create(path, kProject));
    EXPECT_EQ(own.getReferenceCount(), kAttached + 1);
    EXPECT_TRUE(own.signal());
    own.finalize();
    support::removeLogLocks(support::scratchPath());
    ASSERT_LT(setId(), 0);
  }
}

TEST_F(BinaryLockTest, AdmitsOneWriterAtATimeWhenSeveralFindTheSetUnused) {
  constexpr int kWriters = 8;
  constexpr int kRounds = 50;
  makeTheSetAndDie();
  support::writeFile(count, "0");
  const StartingGate start;
  const auto writeRounds = [&] {
    ::alarm(kSecondsForAWriter);
    BinaryLock own;
    return start.pass() && own.create(path, kProject) && countRounds(own, kRounds) &&
           own.finalize();
  };
  std::vector<std::unique_ptr<support::ForkedProcess>> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.push_back(std::make_unique<support::ForkedProcess>(writeRounds));
  }
  // All of them at once, so that they attach at the same time.
  start.open(kWriters);
  for (const auto& writer : writers) EXPECT_TRUE(writer->succeeded());
  EXPECT_EQ(support::readFile(count), std::to_string(kWriters * kRounds));
  EXPECT_LT(setId(), 0);
}

TEST_F(BinaryLockTest, FreesTheLockOnceWhoeverAttachesBeforeItsMakerFreesIt) {
  EarlierLogLock earlier;
  BinaryLock other;
  const struct {
    const char* who;
    std::function<bool()> attach;
    bool makerFrees;
  } rows[] = {
      {"a writer of the earlier form", [&] { return earlier.create(path, kProject); }, true},
      // It waits for the maker in vain, so it frees the lock itself.
      {"one who frees the lock and holds it",
       [&] { return other.create(path, kProject) && other.wait(); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.who);
    whenASetIsMade = [&] { ASSERT_TRUE(row.attach()); };
    BinaryLock maker;
    ASSERT_TRUE(maker.create(path, kProject));
    ASSERT_FALSE(whenASetIsMade) << "the set was made here";
    EXPECT_EQ(maker.getReferenceCount(), 2);

    EXPECT_EQ(maker.signal(), row.makerFrees);
    EXPECT_FALSE(earlier.signal() || other.signal());
    maker.finalize();
    earlier.finalize();
    other.finalize();
    ASSERT_LT(setId(), 0);
  }
}

TEST_F(BinaryLockTest, FreesTheLockOnceWhenAnotherTriesToFreeItMeanwhile) {
  BinaryLock other;
  bool otherHolds = false;
  std::chrono::steady_clock::duration otherWaited{};
  // The other finds the lock untouched, waits for its maker in vain, and would free it too.
  beforeTheLockIsFreed = [&] {
    const auto start = std::chrono::steady_clock::now();
    otherHolds = other.create(path, kProject) && other.signal();
    otherWaited = std::chrono::steady_clock::now() - start;
  };
  BinaryLock maker;
  ASSERT_TRUE(maker.create(path, kProject));
  ASSERT_FALSE(beforeTheLockIsFreed) << "the lock was freed here";

  EXPECT_NE(maker.signal(), otherHolds);
  // One who is freeing the lock holds the others up for moments only, not on each of their tries.
  EXPECT_LT(otherWaited, std::chrono::seconds(20));
  maker.finalize();
  other.finalize();
  EXPECT_LT(setId(), 0);
}

TEST_F(BinaryLockTest, GivesTheMakerOfANewSetItsTimeAfterWaitingInVainOnTheSetBefore) {
  // A writer of the earlier form makes the set anew and frees its lock after this long, which is
  // less than a maker is given.
  constexpr auto kMakersStall = std::chrono::milliseconds(50);
  makeTheSetAndDie();
  const int before = setId();
  EarlierLogLock earlier;
  platform::Clock::TimePoint made;
  bool makerFreed = false;
  const auto makerFrees = [&] {
    if (std::exchange(makerFreed, true)) return;
    ASSERT_EQ(::semctl(setId(), 1, SETVAL, 1), 0);
    ASSERT_TRUE(earlier.create(path, kProject));
  };
  // The writer waits for the maker of the first set in vain. Just as it would free that lock, the
  // set is removed and made anew. That maker goes on at the writer's first step on the new set
  // once its stall is over, or else when the writer has attached. A writer that gives the maker
  // its time takes that step after the stall.
  beforeTheNextStep = [&] {
    ASSERT_EQ(::semctl(before, 0, IPC_RMID), 0);
    ASSERT_TRUE(makeTheSet());
    made = platform::Clock::now();
    beforeTheNextStep = [&] {
      if (platform::Clock::now() - made >= kMakersStall) makerFrees();
    };
  };
  ASSERT_TRUE(lock.create(path, kProject));
  ASSERT_FALSE(beforeTheNextStep) << "the writer took no step on the new set";

  ASSERT_TRUE(lock.signal());
  makerFrees();
  EXPECT_FALSE(earlier.signal()) << "two writers hold the lock";
  lock.finalize();
  earlier.finalize();
  EXPECT_LT(setId(), 0);
}

TEST_F(BinaryLockTest, WaitsForAMakerOfTheEarlierFormThatStallsBeforeItFreesTheLock) {
  // As long as a busy system may leave a process without a turn.
  constexpr auto kMakersStall = std::chrono::milliseconds(300);
  ASSERT_TRUE(makeTheSet());
  EarlierLogLock earlier;
  std::thread maker([&] {
    std::this_thread::sleep_for(kMakersStall);
    ASSERT_EQ(::semctl(setId(), 1, SETVAL, 1), 0);
    ASSERT_TRUE(earlier.create(path, kProject));
  });
  ASSERT_TRUE(lock.create(path, kProject));
  EXPECT_TRUE(lock.signal());
  maker.join();
  EXPECT_FALSE(earlier.signal()) << "two writers hold the lock";
}

TEST_F(BinaryLockTest, FreesTheLockOfASetThatWritersOfTheEarlierFormLeftOnlyIfNobodyFreedIt) {
  const struct {
    const char* set;
    std::function<void(EarlierLogLock&)> leave;
    bool freed;
  } rows[] = {
      {"made by one who died, then joined",
       [&](auto& earlier) {
         makeTheSetAndDie();
         ASSERT_TRUE(earlier.create(path, kProject));
       },
       true},
      {"made by one who holds its lock",
       [&](auto& earlier) { ASSERT_TRUE(earlier.create(path, kProject) && earlier.wait()); },
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.set);
    EarlierLogLock earlier;
    row.leave(earlier);
    BinaryLock own;
    ASSERT_TRUE(own.create(path, kProject));
    EXPECT_EQ(own.signal(), row.freed);
    EXPECT_FALSE(earlier.signal());
  }
  EXPECT_LT(setId(), 0);
}

TEST_F(BinaryLockTest, AdmitsOneWriterAtATimeWhicheverFormTheWritersTake) {
  constexpr int kWriters = 24;
  constexpr int kRounds = 20;
  constexpr int kRuns = 10;
  // Half of them take the steps of earlier builds, and they all make or find the set at once. They
  // detach as they end; two of the earlier form may both try to remove the set.
  const auto writeRounds = [&](auto own, const StartingGate& attach, const StartingGate& write) {
    ::alarm(kSecondsForAWriter);
    return attach.pass() && own.create(path, kProject) && write.pass() && countRounds(own, kRounds);
  };
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    support::writeFile(count, "0");
    const StartingGate attach;
    const StartingGate write;
    std::vector<std::unique_ptr<support::ForkedProcess>> writers;
    for (int i = 0; i < kWriters; ++i) {
      writers.push_back(std::make_unique<support::ForkedProcess>([&, i] {
        return i % 2 == 0 ? writeRounds(BinaryLock(), attach, write)
                          : writeRounds(EarlierLogLock(), attach, write);
      }));
    }
    attach.open(kWriters);
    // Nobody detaches before all have attached: the earlier form may remove a set under one who
    // attaches while the last detaches.
    ASSERT_TRUE(eventually([&] { return attachCount() == kWriters; }));
    write.open(kWriters);
    for (const auto& writer : writers) EXPECT_TRUE(writer->succeeded());
    EXPECT_EQ(support::readFile(count), std::to_string(kWriters * kRounds));
    ASSERT_LT(setId(), 0);
  }
}

TEST_F(BinaryLockTest, FreesNoLockThatIsHeldOutsideTheWritersPidNamespace) {
  if (!canMakeAPidNamespace()) GTEST_SKIP() << "skipped: this user cannot make a pid namespace";
  EarlierLogLock earlier;
  const struct {
    const char* lock;
    std::function<bool()> leave;
    bool takenInTheNamespace;
  } rows[] = {
      {"held by a writer of this version",
       [&] { return lock.create(path, kProject) && lock.wait(); }, false},
      {"held by a writer of the earlier form",
       [&] { return earlier.create(path, kProject) && earlier.wait(); }, false},
      {"free", [&] { return lock.create(path, kProject); }, true},
      // Nothing tells it apart from a held one there, and the writer does not wait for ever.
      {"left unfreed by a maker who died",
       [&] {
         makeTheSetAndDie();
         return true;
       },
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.lock);
    ASSERT_TRUE(row.leave());
    const bool taken = inANewPidNamespace([&] {
                         BinaryLock own;
                         return own.create(path, kProject) && own.signal();
                       })->succeeded();
    EXPECT_EQ(taken, row.takenInTheNamespace) << "the writer in the new namespace took the lock";
    // Its process has ended, and the system has given back whatever it took.
    const int lockValue = ::semctl(setId(), 1, GETVAL);
    EXPECT_EQ(lockValue, row.takenInTheNamespace ? 1 : 0);
    lock.finalize();
    earlier.finalize();
    ::semctl(setId(), 0, IPC_RMID);  // the set that nobody freed
    ASSERT_LT(setId(), 0);
  }
}

TEST_F(BinaryLockTest, IsMadeAndHeldByAWriterInANewPidNamespace) {
  if (!canMakeAPidNamespace()) GTEST_SKIP() << "skipped: this user cannot make a pid namespace";
  const std::string holding = support::scratchPath("holding");
  const std::string released = support::scratchPath("released");
  const auto writer = inANewPidNamespace([&] {
    BinaryLock own;
    return own.create(path, kProject) && own.wait() && std::filesystem::create_directory(holding) &&
           eventually([&] { return std::filesystem::exists(released); }) && own.release();
  });
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(holding); }));
  EXPECT_TRUE(lock.create(path, kProject));
  EXPECT_FALSE(lock.signal()) << "two writers hold the lock";
  std::filesystem::create_directory(released);
  EXPECT_TRUE(writer->succeeded());
  EXPECT_TRUE(lock.signal());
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
