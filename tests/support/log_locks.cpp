#include "support/log_locks.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

namespace support {
namespace {

/// Keys have few bits, so now and then a file has the key of a log that is in use elsewhere.
bool isUsedByAnotherProcess(int id) {
  const pid_t lastAttached = ::semctl(id, 0, GETPID);
  return lastAttached != ::getpid() && (::kill(lastAttached, 0) == 0 || errno != ESRCH);
}

}  // namespace

int logLockOf(const std::string& path) {
  return ::semget(::ftok(path.c_str(), kLogLockProject), 0, 0);
}

void removeLogLocks(const std::string& folder) {
  std::error_code error;
  fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied,
                                         error);
  for (; entry != end(entry); entry.increment(error)) {
    if (!entry->is_regular_file(error)) continue;
    const int id = logLockOf(entry->path());
    if (id >= 0 && !isUsedByAnotherProcess(id)) ::semctl(id, 0, IPC_RMID);
  }
}

}  // namespace support
