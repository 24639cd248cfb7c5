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

}  // namespace support
