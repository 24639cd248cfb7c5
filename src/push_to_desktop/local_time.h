#pragma once

#include <chrono>

#include "platform/clock.h"

namespace p2d {

/// This machine's time as a notification's timestamp: milliseconds since the epoch, though only to
/// the whole second.
inline long long localTime() {
  const auto sinceEpoch = platform::Clock::wallTime().time_since_epoch();
  return std::chrono::milliseconds(std::chrono::floor<std::chrono::seconds>(sinceEpoch)).count();
}

}  // namespace p2d
