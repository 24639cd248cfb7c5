#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace platform {

/// `time` in the local time zone, by a `strftime` format; nothing when the calendar does not reach
/// that far.
std::optional<std::string> formatLocalTime(std::chrono::sys_seconds time, const char* format);

/// How far local standard time, without daylight saving, is ahead of UTC.
std::chrono::seconds standardTimeOffset();

}  // namespace platform
