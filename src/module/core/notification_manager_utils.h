#pragma once

#include <cstdint>
#include <string>

/// Orders dotted versions. Any thread may call it.
class NotificationManagerUtils {
 public:
  /// The first four numbers as the four 16-bit fields of one number, the first at the top.
  /// Nothing is masked: a number outside 0 to 65535 spills into the fields above its own.
  static std::int64_t getVersionFromString(const std::string& version);

  /// -1, 0 or 1, by the numbers that `getVersionFromString` gives.
  static int compareVersion(const std::string& a, const std::string& b);
};
