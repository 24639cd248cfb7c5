#include "platform/operating_system.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <ctime>

#include "platform/clock.h"

namespace platform {

std::optional<SystemDescription> describeSystem() {
  utsname names{};
  if (::uname(&names) != 0) return std::nullopt;
  return SystemDescription{.release = names.release, .machine = names.machine};
}

std::chrono::seconds standardTimeOffset() {
  const std::time_t now = std::chrono::system_clock::to_time_t(Clock::wallTime());
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  // Read back as local time, the UTC calendar time is off by just the offset.
  return std::chrono::seconds(now - std::mktime(&utc));
}

int currentProcessId() {
  return ::getpid();
}

int currentThreadId() {
  return ::gettid();
}

}  // namespace platform
