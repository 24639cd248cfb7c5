/*
 * Finds, removes and operates the System V semaphore sets that lock log files. A set is found
 * through a key made from the file's path. It has two semaphores: one counts the attached writers,
 * the other is 1 while the lock is free and 0 while it is held. EarlierLogLock attaches in
 * `create`, takes and returns the lock while attached, and detaches in `finalize`.
 */
#include "support/log_locks.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <utility>

#include "platform/descriptor.h"

namespace fs = std::filesystem;

namespace support {
namespace {

constexpr int kSetSize = 2;
constexpr int kAttachCount = 0;
constexpr int kLock = 1;
constexpr int kModeForEveryone = 0666;

/// Keys have few bits, so now and then a file has the key of a log that is in use elsewhere.
bool isUsedByAnotherProcess(int id) {
  const pid_t lastAttached = ::semctl(id, 0, GETPID);
  // Signal 0 only asks whether the process exists. An error other than ESRCH, such as a missing
  // permission, still means that it does.
  return lastAttached != ::getpid() && (::kill(lastAttached, 0) == 0 || errno != ESRCH);
}

bool operate(int id, int semaphore, int amount, int flags) {
  sembuf step{.sem_num = static_cast<unsigned short>(semaphore),
              .sem_op = static_cast<short>(amount),
              .sem_flg = static_cast<short>(flags)};
  return platform::retryIfInterrupted([&] { return ::semop(id, &step, 1); }) == 0;
}

}  // namespace

int logLockOf(const std::string& path) {
  return ::semget(::ftok(path.c_str(), kLogLockProject), 0, 0);
}

void removeLogLocks(const std::string& folder) {
  std::error_code error;
  fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied,
                                         error);
  // After an error the iterator equals the end, so a missing folder just means no rounds.
  for (; entry != end(entry); entry.increment(error)) {
    if (!entry->is_regular_file(error)) continue;
    const int id = logLockOf(entry->path());
    if (id >= 0 && !isUsedByAnotherProcess(id)) ::semctl(id, 0, IPC_RMID);
  }
}

bool EarlierLogLock::create(const std::string& path, int projectId) {
  if (id >= 0) return true;
  const key_t key = ::ftok(path.c_str(), projectId);
  if (key == -1) return false;
  int found = ::semget(key, kSetSize, kModeForEveryone);
  if (found < 0) {
    // IPC_EXCL lets only one of two racing writers make the set and free the lock. The other gets
    // EEXIST and looks the set up again.
    found = ::semget(key, kSetSize, IPC_CREAT | IPC_EXCL | kModeForEveryone);
    if (found >= 0 && ::semctl(found, kLock, SETVAL, 1) != 0) return false;
    if (found < 0 && errno == EEXIST) found = ::semget(key, kSetSize, kModeForEveryone);
  }
  if (found < 0 || !operate(found, kAttachCount, +1, IPC_NOWAIT)) return false;
  id = found;
  return true;
}

bool EarlierLogLock::finalize() {
  if (id < 0) return true;
  // The id is given up first, so a second call, such as the destructor's, does not lower the count
  // again.
  const int set = std::exchange(id, -1);
  if (!operate(set, kAttachCount, -1, IPC_NOWAIT)) return false;
  if (::semctl(set, kAttachCount, GETVAL) != 0) return true;
  return ::semctl(set, 0, IPC_RMID) == 0;
}

bool EarlierLogLock::wait() const {
  // SEM_UNDO makes the kernel return the lock if the process ends while holding it.
  return id >= 0 && operate(id, kLock, -1, SEM_UNDO);
}

bool EarlierLogLock::signal() const {
  // Takes the lock like `wait`, but returns false at once when it is held.
  return id >= 0 && operate(id, kLock, -1, SEM_UNDO | IPC_NOWAIT);
}

bool EarlierLogLock::release() const {
  return id >= 0 && operate(id, kLock, +1, SEM_UNDO);
}

}  // namespace support
