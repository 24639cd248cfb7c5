#pragma once

#include "platform/native_mutex.h"

/// The library's lock, to be held with `std::lock_guard`. It is not recursive. Nothing is safe once
/// a lock has failed, so a failure is logged and ends the process.
class Mutex {
 public:
  Mutex() { init(); }
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  ~Mutex() { destroy(); }

  void lock();
  void unlock();

 private:
  void init();
  void destroy();

  platform::NativeMutex native;
};
