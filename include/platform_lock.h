// A lock that the notification module exports to a host written in C++.
#pragma once

#ifndef __cplusplus
#error "platform_lock.h declares a C++ class"
#endif

#include "notification_module.h"

/// A recursive lock. Constructing and destroying it do nothing: its owner calls `init` before the
/// first use and `deleteLock` after the last, and between the two any thread may call it. A lock
/// that has been deleted is like one that was never initialised: only `init` may follow.
///
/// An operation that the system refuses ends the process, with -21 from `init`, -22 from
/// `acquireLock`, -23 from `freeLock` and -24 from `deleteLock`; so does any but `init` on a lock
/// that is not initialised.
class NOTIFICATION_MODULE_EXPORT PlatformLock {
 public:
  PlatformLock();
  PlatformLock(const PlatformLock&) = delete;
  PlatformLock& operator=(const PlatformLock&) = delete;
  ~PlatformLock();

  /// Returns true.
  bool init();
  /// These three return 0. A thread frees the lock as often as it has acquired it.
  int acquireLock();
  int freeLock();
  int deleteLock();

 private:
  bool initialised = false;
  // The system's mutex, from `init` to `deleteLock`. Its type stays inside the library; the room
  // fits it on every system, so that the layout is the same for every host.
  alignas(8) unsigned char mutex[64];
};
