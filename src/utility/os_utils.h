#pragma once

#include <string>

namespace TAVOUtils {

/// What there is to know about the running operating system. Any thread may call it.
class OSUtils {
 public:
  struct OSVersion {
    long long majorVersion = 0;
    long long minorVersion = 0;
    long long patchVersion = 0;

    bool operator==(const OSVersion&) const = default;
  };

  enum class OSBitness { Bits32 = 32, Bits64 = 64 };

  /// These two leave `out` as it was when the system does not answer.
  static bool GetCurrentOSVersion(OSVersion& out);
  static bool GetCurrentOSBitness(OSBitness& out);

  /// "Mac OS 10.11.6"
  static bool GetCurrentOSName(const OSVersion& version, std::string& out);
  /// "10.11.6"
  static bool GetOSVersionStringFromOSVersion(const OSVersion& version, std::string& out);
  /// Skips empty parts; a missing number is 0.
  static bool GetOSVersionFromOSVersionString(const std::string& text, OSVersion& out);

  /// -1, 0 or 1.
  static int CompareOSVersion(const OSVersion& a, const OSVersion& b);
  /// Both ends belong to the range.
  static bool IsOSVersionInRange(const OSVersion& version, const OSVersion& low,
                                 const OSVersion& high);

  /// Milliseconds by which local standard time, without daylight saving, is ahead of UTC.
  static bool GetTimeZoneOffset(long& out);
};

}  // namespace TAVOUtils
