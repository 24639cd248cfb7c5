#include "module/frame/platform_lock.h"

#include <cstdlib>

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

}  // namespace

// Defined here, so that the library exports them.
PlatformLock::PlatformLock() = default;
PlatformLock::~PlatformLock() = default;

bool PlatformLock::init() {
  initialised = !mutex.init(platform::NativeMutex::Kind::Recursive);
  exitUnless(initialised, ExitStatus::CannotInit);
  return true;
}

int PlatformLock::acquireLock() {
  exitUnless(initialised && !mutex.lock(), ExitStatus::CannotLock);
  return 0;
}

int PlatformLock::freeLock() {
  exitUnless(initialised && !mutex.unlock(), ExitStatus::CannotUnlock);
  return 0;
}

int PlatformLock::deleteLock() {
  exitUnless(initialised && !mutex.destroy(), ExitStatus::CannotDelete);
  return 0;
}
