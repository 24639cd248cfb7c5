#pragma once

#include "notification_module.h"
#include "platform/native_mutex.h"

/// A recursive lock that the library exports to its host. Between `init` and `deleteLock` any
/// thread may call it. An operation that the system refuses ends the process.
class NOTIFICATION_MODULE_EXPORT PlatformLock {
 public:
  PlatformLock();
  PlatformLock(const PlatformLock&) = delete;
  PlatformLock& operator=(const PlatformLock&) = delete;
  ~PlatformLock();  // NOLINT(performance-trivially-destructible): hosts link against its symbol

  /// Returns true.
  bool init();
  /// These three return 0. A thread frees the lock as often as it has acquired it.
  int acquireLock();
  int freeLock();
  int deleteLock();

 private:
  bool initialised = false;
  platform::NativeMutex mutex;
};
