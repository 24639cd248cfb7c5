#include "utility/tavo_events_intl.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <new>

#include "platform/clock.h"
#include "utility/event_utils.h"
#include "utility/logging/diagnostics.h"

namespace TAVOUtils {
namespace {

constexpr Diagnostics kDiagnostics("TAVOEventsIntl");

/// As good as no limit. A much longer one would overflow the clock.
constexpr std::chrono::milliseconds kLongestWait = std::chrono::years(100);

}  // namespace

int TAVOEventsIntl::CreateEvntIntl() {
  if (const auto error = mutex.init()) {
    kDiagnostics.error(nullptr, "Failed to initialise the Mutex");
    return error.value();
  }
  try {
    condition.emplace();
    return 0;
  } catch (const std::bad_alloc&) {
    kDiagnostics.error(nullptr, "Failed to initialise the Condition Variable");
    mutex.destroy();
    return ENOMEM;
  }
}

void TAVOEventsIntl::CloseHandleIntl() {
  mutex.destroy();
  condition.reset();
}

void TAVOEventsIntl::ResetEvntIntl() {
  const std::lock_guard guard(mutex);
  notSignalled = true;
}

void TAVOEventsIntl::SetEvntIntl() {
  const std::lock_guard guard(mutex);
  notSignalled = false;
  condition->notify_one();
}

int TAVOEventsIntl::WaitforEvntIntl(long long milliseconds) {
  const auto isSignalled = [this] { return !notSignalled; };
  std::unique_lock guard(mutex);
  if (milliseconds == EventUtils::kForever) {
    condition->wait(guard, isSignalled);
  } else {
    const auto interval = std::clamp(std::chrono::milliseconds(milliseconds), {}, kLongestWait);
    const auto limit = platform::Clock::inRealTime(interval);
    if (!condition->wait_for(guard, limit, isSignalled)) return EventUtils::kTimedOut;
  }
  notSignalled = true;
  return EventUtils::kSignalled;
}

}  // namespace TAVOUtils
