#include "platform/clock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {
namespace {

using RealClock = std::chrono::steady_clock;

/// How fast the clock runs, and how far that has brought it ahead of real time.
struct Pace {
  int speed = 1;
  RealClock::time_point since;
  Clock::Duration earlierLead{};

  Clock::Duration leadAt(RealClock::time_point time) const {
    return earlierLead + (time - since) * (speed - 1);
  }
};

std::mutex paceLock;
Pace pace;  // guarded by paceLock

}  // namespace

Clock::TimePoint Clock::now() {
  const std::lock_guard guard(paceLock);
  const auto time = RealClock::now();
  return time + pace.leadAt(time);
}

std::chrono::system_clock::time_point Clock::wallTime() {
  const std::lock_guard guard(paceLock);
  return std::chrono::system_clock::now() + pace.leadAt(RealClock::now());
}

void Clock::sleepFor(Duration interval) {
  std::this_thread::sleep_for(inRealTime(interval));
}

bool Clock::sleepFor(Duration interval, const std::stop_token& stop) {
  std::mutex unshared;
  std::unique_lock guard(unshared);
  std::condition_variable_any().wait_for(guard, stop, inRealTime(interval), [] { return false; });
  return !stop.stop_requested();
}

Clock::Duration Clock::inRealTime(Duration interval) {
  const std::lock_guard guard(paceLock);
  return interval / pace.speed;
}

void Clock::setSpeed(int factor) {
  const std::lock_guard guard(paceLock);
  const auto time = RealClock::now();
  pace = {.speed = factor, .since = time, .earlierLead = pace.leadAt(time)};
}

}  // namespace platform
