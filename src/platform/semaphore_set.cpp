#include "platform/semaphore_set.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/descriptor.h"

namespace platform {
namespace {

constexpr int kModeForEveryone = 0666;

// The system gives its first pid namespace this number, and no other namespace has it.
constexpr ino_t kFirstPidNamespace = 0xEFFFFFFC;

/// Whether this process is in the first pid namespace. Asked each time: a child may not be.
bool seesEveryProcess() {
  struct stat pidNamespace {};
  return ::stat("/proc/self/ns/pid", &pidNamespace) == 0 &&
         pidNamespace.st_ino == kFirstPidNamespace;
}

bool operate(int id, std::initializer_list<SemaphoreSet::Step> steps, int flags) {
  std::vector<sembuf> operations;
  for (const auto& step : steps) {
    operations.push_back({
        .sem_num = static_cast<unsigned short>(step.semaphore),
        .sem_op = static_cast<short>(step.amount),
        .sem_flg = static_cast<short>(step.undoneAtExit ? flags | SEM_UNDO : flags),
    });
  }
  return retryIfInterrupted([&] { return ::semop(id, operations.data(), operations.size()); }) == 0;
}

}  // namespace

std::optional<SemaphoreSet> SemaphoreSet::open(const std::string& path, int projectId, int size,
                                               bool& created) {
  const key_t key = ::ftok(path.c_str(), projectId);
  if (key == -1) return std::nullopt;
  // Others may create and remove the set between any two calls.
  do {
    int id = ::semget(key, size, kModeForEveryone);
    created = id < 0 && errno == ENOENT;
    if (created) id = ::semget(key, size, IPC_CREAT | IPC_EXCL | kModeForEveryone);
    if (id >= 0) return SemaphoreSet(id);
  } while (errno == EEXIST);
  return std::nullopt;
}

bool SemaphoreSet::apply(std::initializer_list<Step> steps) const {
  return operate(id, steps, /*flags=*/0);
}

bool SemaphoreSet::tryApply(std::initializer_list<Step> steps) const {
  return operate(id, steps, IPC_NOWAIT);
}

std::optional<int> SemaphoreSet::valueOf(int semaphore) const {
  const int value = ::semctl(id, semaphore, GETVAL);
  return value < 0 ? std::nullopt : std::optional(value);
}

std::optional<bool> SemaphoreSet::untouched(int semaphore) const {
  if (::semctl(id, semaphore, GETPID) != 0) return false;
  // A process that this one cannot see is shown as 0 as well.
  if (!seesEveryProcess()) return std::nullopt;
  return true;
}

bool SemaphoreSet::remove() const {
  return ::semctl(id, 0, IPC_RMID) == 0;
}

}  // namespace platform
