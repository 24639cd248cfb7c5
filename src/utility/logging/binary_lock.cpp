#include "utility/logging/binary_lock.h"

#include <chrono>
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

// A set is made with all its semaphores at 0: its lock is held until its maker frees it. Freeing
// it is one step with the first attachment, which a set with an attachment or a free lock refuses,
// so that of several who try, one frees it.
constexpr Step kIfHeld{kLock, 0};
constexpr Step kFree{kLock, +1};

// Writers of earlier versions free the lock of a set that they made in a step of their own.
constexpr auto kTimeForTheMaker = 100ms;
constexpr auto kPauseForTheMaker = 1ms;

// A full count admits nobody. That keeps others from attaching to a set that is about to go.
constexpr Step kClose{kAttachCount, +SemaphoreSet::kMaxValue, /*undoneAtExit=*/true};
constexpr Step kReopen{kAttachCount, -SemaphoreSet::kMaxValue, /*undoneAtExit=*/true};

constexpr int kAttachAttempts = 1000;
constexpr auto kPauseForRemoval = 1ms;

/// Whether nobody has used the set by the time its maker should have freed its lock. The maker
/// may have died first, or may be another program.
bool isLeftUnused(const SemaphoreSet& set) {
  const auto limit = platform::Clock::now() + kTimeForTheMaker;
  while (set.untouched()) {
    if (platform::Clock::now() >= limit) return true;
    platform::Clock::sleepFor(kPauseForTheMaker);
  }
  return false;
}

}  // namespace

bool BinaryLock::create(const std::string& path, int projectId) {
  if (semaphores) return true;
  for (int attempt = 0; attempt < kAttachAttempts; ++attempt) {
    bool created = false;
    const auto set = SemaphoreSet::open(path, projectId, kSetSize, created);
    if (!set) return false;
    const bool freedTheLock =
        (created || isLeftUnused(*set)) && set->tryApply({kIfUnused, kIfHeld, kFree, kAttach});
    if (freedTheLock || set->tryApply({kAttach})) {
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
