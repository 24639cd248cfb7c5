#include "utility/logging/binary_lock.h"

#include <chrono>
#include <optional>
#include <utility>

#include "platform/clock.h"

using namespace std::chrono_literals;
using platform::SemaphoreSet;

namespace tavo {
namespace {

// The semaphores of the set.
constexpr int kAttachCount = 0;
constexpr int kLock = 1;  // 1 free, 0 held
constexpr int kSetSize = 2;

using Step = SemaphoreSet::Step;
constexpr Step kTake{kLock, -1, /*undoneAtExit=*/true};
constexpr Step kGiveBack{kLock, +1, /*undoneAtExit=*/true};
constexpr Step kAttach{kAttachCount, +1};
constexpr Step kDetach{kAttachCount, -1};
constexpr Step kIfUnused{kAttachCount, 0};

// A set is made with all its semaphores at 0: its lock is held until somebody frees it. Its maker
// frees it at once. Writers of earlier versions attach without freeing it, and their makers free it
// in a step of their own, so others wait for the maker before they free it themselves: the maker
// may have died first, or be another program. A maker of an earlier version that takes longer still
// frees a lock that another has freed and may hold, and nothing tells that apart from a dead one.
// Its step sets the lock's value, which also clears what the system would give back for every
// process: once the holder gives the lock back it reads 2, and admits two writers at a time until
// the holder's process ends. The time is long, since it is waited out only on a set whose maker
// died, or by a writer that cannot tell whether the lock was freed.
constexpr Step kIfHeld{kLock, 0};
constexpr Step kFree{kLock, +1};
constexpr auto kTimeForTheMaker = 1s;
constexpr auto kPauseForTheMaker = 1ms;

// One at a time may free the lock: the one who has added more than half the full count, which
// nobody else can then add. The system takes it back from one who dies.
constexpr int kFreeing = SemaphoreSet::kMaxValue / 2 + 1;
constexpr Step kBeginFreeing{kAttachCount, +kFreeing, /*undoneAtExit=*/true};
constexpr Step kEndFreeing{kAttachCount, -kFreeing, /*undoneAtExit=*/true};

// A full count admits nobody. That keeps others from attaching to a set that is about to go.
constexpr Step kClose{kAttachCount, +SemaphoreSet::kMaxValue, /*undoneAtExit=*/true};
constexpr Step kReopen{kAttachCount, -SemaphoreSet::kMaxValue, /*undoneAtExit=*/true};

constexpr int kAttachAttempts = 1000;
constexpr auto kPauseForRemoval = 1ms;

/// What a set shows of whether its lock has ever been freed.
enum class Freeing { Done, NotYet, Unknown };

Freeing freeingOf(const SemaphoreSet& set) {
  // Only a lock that was freed goes above 0, and nobody touches one before it is freed.
  if (set.valueOf(kLock).value_or(0) > 0) return Freeing::Done;
  const auto untouched = set.untouched(kLock);
  if (!untouched) return Freeing::Unknown;
  return *untouched ? Freeing::NotYet : Freeing::Done;
}

/// What the set shows once the lock is freed, or else by the time its maker should have freed it,
/// `limit`.
Freeing freeingBy(const SemaphoreSet& set, platform::Clock::TimePoint limit) {
  for (;;) {
    const Freeing freeing = freeingOf(set);
    if (freeing == Freeing::Done || platform::Clock::now() >= limit) return freeing;
    platform::Clock::sleepFor(kPauseForTheMaker);
  }
}

enum class Attaching { Done, TryAgain, Refused };

/// Frees the lock unless somebody has done so, and attaches. It has to try again while another
/// frees it, and refuses where it cannot tell whether anybody has. Before `nobodyElseFrees`, this
/// writer is the only one who may.
Attaching freeAndAttach(const SemaphoreSet& set, platform::Clock::TimePoint nobodyElseFrees) {
  if (!set.tryApply({kBeginFreeing})) return Attaching::TryAgain;
  Freeing freeing = freeingOf(set);
  if (freeing == Freeing::Unknown && platform::Clock::now() < nobodyElseFrees) {
    freeing = Freeing::NotYet;
  }
  if (freeing == Freeing::Unknown) {
    set.tryApply({kEndFreeing});
    return Attaching::Refused;
  }
  // The amount of the freeing goes before the attachment is added: the count need not have room
  // for both.
  if (freeing == Freeing::NotYet && set.tryApply({kIfHeld, kEndFreeing, kFree, kAttach})) {
    return Attaching::Done;
  }
  if (set.tryApply({kEndFreeing, kAttach})) return Attaching::Done;
  set.tryApply({kEndFreeing});
  return Attaching::TryAgain;
}

/// Attaches to a set that this writer found, once its lock is freed.
Attaching attachWhenFreed(const SemaphoreSet& set, platform::Clock::TimePoint makersTime) {
  switch (freeingBy(set, makersTime)) {
    case Freeing::Done:
      return set.tryApply({kAttach}) ? Attaching::Done : Attaching::TryAgain;
    case Freeing::NotYet:
      return freeAndAttach(set, platform::Clock::TimePoint::min());
    case Freeing::Unknown:
      break;
  }
  return Attaching::Refused;
}

}  // namespace

bool BinaryLock::create(const std::string& path, int projectId) {
  if (semaphores) return true;
  // The maker of a set has its time from when this writer first meets the set, and once only, so
  // that one who frees the lock meanwhile holds the others up for moments only. A set that replaced
  // one that was removed has a new maker, who has all its time. Others count it from after the set
  // was made, so until its time is over from before it was made, a maker knows that nobody else
  // has freed the lock, whatever it can see of them.
  std::optional<SemaphoreSet> met;
  platform::Clock::TimePoint makersTime;
  for (int attempt = 0; attempt < kAttachAttempts; ++attempt) {
    const auto ownTimeAsMaker = platform::Clock::now() + kTimeForTheMaker;
    bool created = false;
    const auto set = SemaphoreSet::open(path, projectId, kSetSize, created);
    if (!set) return false;
    if (set != met) {
      met = set;
      makersTime = platform::Clock::now() + kTimeForTheMaker;
    }
    const Attaching attaching =
        created ? freeAndAttach(*set, ownTimeAsMaker) : attachWhenFreed(*set, makersTime);
    if (attaching == Attaching::Refused) return false;
    if (attaching == Attaching::Done) {
      semaphores = set;
      return true;
    }
    platform::Clock::sleepFor(kPauseForRemoval);
  }
  return false;
}

bool BinaryLock::finalize() {
  const auto set = std::exchange(semaphores, std::nullopt);
  if (!set) return true;
  if (!set->tryApply({kDetach})) return false;
  const bool wasLast = set->tryApply({kIfUnused, kClose});
  if (!wasLast || set->remove()) return true;
  // Only the user who created a set may remove it.
  set->tryApply({kReopen});
  return false;
}

bool BinaryLock::wait() {
  return semaphores && semaphores->apply({kTake});
}

bool BinaryLock::signal() {
  return semaphores && semaphores->tryApply({kTake});
}

bool BinaryLock::release() {
  return semaphores && semaphores->apply({kGiveBack});
}

int BinaryLock::getReferenceCount() const {
  return semaphores ? semaphores->valueOf(kAttachCount).value_or(-1) : -1;
}

}  // namespace tavo
