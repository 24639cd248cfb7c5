#include "module/core/notification_manager_utils.h"

#include <vector>

#include "utility/strings/string_utils.h"
#include "utility/three_way.h"

std::int64_t NotificationManagerUtils::getVersionFromString(const std::string& version) {
  constexpr int kFieldCount = 4;
  constexpr int kFieldBits = 16;
  std::vector<std::string> parts;
  StringUtils::SplitStrings(parts, version, ".");
  parts.resize(kFieldCount);

  // The sign of a negative part fills all the bits above it.
  std::int64_t packed = 0;
  for (const std::string& part : parts) {
    packed = (packed << kFieldBits) | StringUtils::NativeStringToInt(part);
  }
  return packed;
}

int NotificationManagerUtils::compareVersion(const std::string& a, const std::string& b) {
  return TAVOUtils::compareThreeWay(getVersionFromString(a), getVersionFromString(b));
}
