#pragma once

#include <chrono>
#include <stop_token>

namespace platform {

/// The one clock by which the library reads the time, sleeps and times out.
/// It runs in real time unless a test speeds it up. Any thread may call it.
class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

  /// The time for measuring intervals. It never goes back.
  static TimePoint now();

  /// The calendar time.
  static std::chrono::system_clock::time_point wallTime();

  static void sleepFor(Duration interval);

  /// Sleeps until the interval is over (true) or a stop is requested (false).
  static bool sleepFor(Duration interval, const std::stop_token& stop);

  /// How long `interval` lasts in real time: the limit to give to a wait on anything else.
  static Duration inRealTime(Duration interval);

  /// For tests: from now on the clock runs `factor` times as fast as real time.
  /// A sleep that has begun keeps its length.
  static void setSpeed(int factor);
};

}  // namespace platform
