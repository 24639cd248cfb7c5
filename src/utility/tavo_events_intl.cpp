#include "utility/tavo_events_intl.h"

#include <system_error>

#include "platform/clock.h"
#include "utility/event_utils.h"
#include "utility/logging/diagnostics.h"

namespace TAVOUtils {
namespace {

constexpr Diagnostics kDiagnostics("TAVOEventsIntl");

}  // namespace

int TAVOEventsIntl::CreateEvntIntl() {
  try {
    condition.emplace();
    return 0;
  } catch (const std::system_error& failure) {
    kDiagnostics.error(nullptr, "Failed to initialise the Condition Variable");
    return failure.code().value();
  }
}

void TAVOEventsIntl::CloseHandleIntl() {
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
    const auto limit = platform::Clock::inRealTime(std::chrono::milliseconds(milliseconds));
    if (!condition->wait_for(guard, limit, isSignalled)) return EventUtils::kTimedOut;
  }
  notSignalled = true;
  return EventUtils::kSignalled;
}

}  // namespace TAVOUtils
