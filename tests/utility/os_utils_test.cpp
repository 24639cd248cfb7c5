#include "utility/os_utils.h"

#include <gmock/gmock.h>

#include "support/sandbox.h"

using TAVOUtils::OSUtils;

namespace {

OSUtils::OSVersion parsed(const std::string& text) {
  OSUtils::OSVersion version{-1, -1, -1};
  OSUtils::GetOSVersionFromOSVersionString(text, version);
  return version;
}

TEST(OSUtils, ReadsNamesAndOrdersVersions) {
  const std::pair<const char*, const char*> rows[] = {{"10.11.6.1", "Mac OS 10.11.6"},
                                                      {"10.9beta.x", "Mac OS 10.9.0"},
                                                      {".10..9", "Mac OS 10.9.0"},
                                                      {"", "Mac OS 0.0.0"}};
  for (const auto& [text, expected] : rows) {
    std::string name;
    OSUtils::GetCurrentOSName(parsed(text), name);
    EXPECT_EQ(name, expected);
  }

  EXPECT_EQ(OSUtils::CompareOSVersion(parsed("10.10"), parsed("10.9.5")), 1);
  EXPECT_TRUE(OSUtils::IsOSVersionInRange(parsed("10.9.5"), parsed("10.9.5"), parsed("10.9.5")));
  EXPECT_FALSE(OSUtils::IsOSVersionInRange(parsed("10.9.4"), parsed("10.9.5"), parsed("11")));
}

TEST(OSUtils, ReportsTheRunningKernel) {
  OSUtils::OSVersion version;
  ASSERT_TRUE(OSUtils::GetCurrentOSVersion(version));
  EXPECT_EQ(version, parsed(support::readFile("/proc/sys/kernel/osrelease")));
}

TEST(OSUtils, LeavesDaylightSavingOutOfTheTimeZoneOffset) {
  // On any day of the year one of these zones is on daylight-saving time.
  for (const char* zone : {"STD-2DST,M3.5.0,M10.5.0", "STD-2DST,M10.1.0,M4.1.0"}) {
    support::setEnvironment("TZ", zone);
    long milliseconds = 0;
    OSUtils::GetTimeZoneOffset(milliseconds);
    EXPECT_EQ(milliseconds, 2 * 3'600'000) << zone;
  }
}

}  // namespace
