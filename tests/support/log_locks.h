#pragma once

#include <string>

namespace support {

/// With a log file's path, it makes the key of the file's lock.
constexpr int kLogLockProject = 11;

/// The id of the semaphore set that locks the file; negative when the system has none.
int logLockOf(const std::string& path);

/// A log file's lock stays in the system when a writer ends without detaching from it. This removes
/// the locks of all files below `folder`. Call it when their writers are done, and before the files
/// are deleted: a lock is found through its file.
void removeLogLocks(const std::string& folder);

/// A writer of a log file's lock that takes the steps of earlier builds of the library, as other
/// programs of the host may still do. Its maker frees the lock in a step of its own after making
/// the set; a writer that finds the set attaches and leaves the lock as it is. One thread uses it.
class EarlierLogLock {
 public:
  EarlierLogLock() = default;
  EarlierLogLock(const EarlierLogLock&) = delete;
  EarlierLogLock& operator=(const EarlierLogLock&) = delete;
  ~EarlierLogLock() { finalize(); }

  bool create(const std::string& path, int projectId);
  /// Detaches; whoever brings the count to 0 removes the set.
  bool finalize();

  bool wait() const;
  bool signal() const;
  bool release() const;

 private:
  int id = -1;  // -1 while detached
};

}  // namespace support
