/*
 * Exercises the critical section and the event wrappers with real threads. Two threads bump plain
 * counters under the locks, and events are signalled before, during and without a wait. Null
 * handles must be reported through the captured log instead of blocking.
 */
#include <gmock/gmock.h>

#include <limits>
#include <thread>

#include "platform/clock.h"
#include "support/captured_log.h"
#include "utility/event_utils.h"
#include "utility/native_critical_section.h"

using namespace TAVOUtils;

namespace {

TEST(CriticalSection, ExcludesOtherThreadsAndLetsTheHolderOfANamedOneIn) {
  NativeCriticalSection named("name");
  NativeCriticalSection unnamed;
  int underNamed = 0;
  int underUnnamed = 0;
  const auto count = [&] {
    for (int i = 0; i < 20'000; ++i) {
      {
        const AutoAcquireCriticalSection outer(named);
        // The same thread takes the named lock a second time, so this line would hang if that lock
        // were not recursive. The unnamed one is taken only once at a time.
        const AutoAcquireCriticalSection inner(named);
        ++underNamed;
      }
      const AutoAcquireCriticalSection guard(unnamed);
      ++underUnnamed;
    }
  };
  std::thread other(count);
  count();
  other.join();
  // Two threads add 20,000 each. The counters are not atomic, so an overlap could lose additions
  // and leave less.
  EXPECT_EQ(underNamed, 40'000);
  EXPECT_EQ(underUnnamed, 40'000);
}

TEST(Event, KeepsOneSignalForTheNextWait) {
  const UniqueEvent event(EventUtils::CreateEvnt());
  EXPECT_EQ(EventUtils::WaitforEvent(event.get(), 0), EventUtils::kTimedOut);

  EventUtils::SetEvnt(event.get());
  // The second signal is not counted: the first wait below uses up both, and the next one times
  // out.
  EventUtils::SetEvnt(event.get());
  EXPECT_EQ(EventUtils::WaitforEvent(event.get(), 0), EventUtils::kSignalled);
  EXPECT_EQ(EventUtils::WaitforEvent(event.get(), 5), EventUtils::kTimedOut);

  const std::jthread setter([&] { EventUtils::SetEvnt(event.get()); });
  EXPECT_EQ(EventUtils::WaitforEvent(event.get(), EventUtils::kForever), EventUtils::kSignalled);
}

TEST(Event, WaitsForTheSignalHoweverLongTheInterval) {
  const UniqueEvent event(EventUtils::CreateEvnt());
  const std::jthread setter([&] {
    // The waiter is usually first then. The result must be the same when it is not.
    platform::Clock::sleepFor(std::chrono::milliseconds(20));
    EventUtils::SetEvnt(event.get());
  });
  // Adding this interval to the current time would overflow, yet the wait must end by the signal.
  EXPECT_EQ(EventUtils::WaitforEvent(event.get(), std::numeric_limits<long long>::max()),
            EventUtils::kSignalled);
}

TEST(Event, ReportsANullHandle) {
  support::CapturedLog log;
  EventUtils::SetEvnt(nullptr);
  // Even with no time limit, a null handle must fail at once.
  EXPECT_EQ(EventUtils::WaitforEvent(nullptr, EventUtils::kForever), EventUtils::kWaitFailed);
  EXPECT_EQ(EventUtils::DestroyEvent(nullptr), -1);
  EXPECT_THAT(log.take(),
              testing::AllOf(testing::SizeIs(3),
                             testing::Each(testing::StartsWith(
                                 "50 TAVOUtils/TAVOEvents: NULL TAVO_Event_t object passed in "))));
}

}  // namespace
