#pragma once

#include <string>

namespace support {

/// A log file's lock stays in the system when a writer ends without detaching from it. This removes
/// the locks of all files below `folder`. Call it when their writers are done, and before the files
/// are deleted: a lock is found through its file.
void removeLogLocks(const std::string& folder);

}  // namespace support
