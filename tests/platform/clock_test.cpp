#include "platform/clock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using platform::Clock;

namespace {

TEST(Clock, ReadsAndSleepsAtTheSpeedThatATestSets) {
  const auto start = Clock::now();
  const auto wallStart = Clock::wallTime();

  Clock::setSpeed(1'000'000);
  Clock::sleepFor(1h);
  Clock::setSpeed(1);

  EXPECT_GE(Clock::now() - start, 1h);
  EXPECT_GE(Clock::wallTime() - wallStart, 1h);
}

TEST(Clock, AStopRequestEndsASleep) {
  EXPECT_TRUE(Clock::sleepFor(1ms, std::stop_token()));

  bool sleptThrough = true;
  {
    const std::jthread sleeper(
        [&](const std::stop_token& stop) { sleptThrough = Clock::sleepFor(1h, stop); });
  }
  EXPECT_FALSE(sleptThrough);
}

}  // namespace
