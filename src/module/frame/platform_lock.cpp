#include "platform_lock.h"

#include <cstdlib>
#include <new>

#include "platform/native_mutex.h"

namespace {

enum class ExitStatus {
  CannotInit = -21,
  CannotLock = -22,
  CannotUnlock = -23,
  CannotDelete = -24
};

void exitUnless(bool succeeded, ExitStatus status) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the class promises to end the process this way
  if (!succeeded) std::exit(static_cast<int>(status));
}

platform::NativeMutex& mutexIn(unsigned char* room) {
  return *std::launder(reinterpret_cast<platform::NativeMutex*>(room));
}

}  // namespace

// Defined here, so that the library exports them.
PlatformLock::PlatformLock() = default;
// NOLINTNEXTLINE(performance-trivially-destructible): hosts link against its symbol
PlatformLock::~PlatformLock() = default;

bool PlatformLock::init() {
  // The room's `alignas` is the largest of the class, so the room is aligned as the class is.
  static_assert(sizeof(platform::NativeMutex) <= sizeof mutex &&
                alignof(platform::NativeMutex) <= alignof(PlatformLock));
  auto* const made = new (&mutex) platform::NativeMutex;
  initialised = !made->init(platform::NativeMutex::Kind::Recursive);
  exitUnless(initialised, ExitStatus::CannotInit);
  return true;
}

int PlatformLock::acquireLock() {
  exitUnless(initialised && !mutexIn(mutex).lock(), ExitStatus::CannotLock);
  return 0;
}

int PlatformLock::freeLock() {
  exitUnless(initialised && !mutexIn(mutex).unlock(), ExitStatus::CannotUnlock);
  return 0;
}

int PlatformLock::deleteLock() {
  exitUnless(initialised && !mutexIn(mutex).destroy(), ExitStatus::CannotDelete);
  initialised = false;
  return 0;
}
