/*
 * Asks the kernel about the system and the caller, and copies the names out of the local buffer
 * that `uname` fills.
 */
#include "platform/operating_system.h"

#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

std::optional<SystemDescription> describeSystem() {
  utsname names{};
  if (::uname(&names) != 0) return std::nullopt;
  return SystemDescription{.release = names.release, .machine = names.machine};
}

int currentProcessId() {
  return ::getpid();
}

int currentThreadId() {
  return ::gettid();
}

}  // namespace platform
