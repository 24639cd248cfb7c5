#include "platform/local_time.h"

#include <array>
#include <ctime>

#include "platform/clock.h"

namespace platform {
namespace {

constexpr std::size_t kTextSize = 128;

}  // namespace

std::optional<std::string> formatLocalTime(std::chrono::sys_seconds time, const char* format) {
  const std::time_t seconds = time.time_since_epoch().count();
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return std::nullopt;
  std::array<char, kTextSize> text;
  if (std::strftime(text.data(), text.size(), format, &local) == 0) return std::nullopt;
  return text.data();
}

std::chrono::seconds standardTimeOffset() {
  const std::time_t now = std::chrono::system_clock::to_time_t(Clock::wallTime());
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  // Read back as local time, the UTC calendar time is off by just the offset.
  return std::chrono::seconds(now - std::mktime(&utc));
}

}  // namespace platform
