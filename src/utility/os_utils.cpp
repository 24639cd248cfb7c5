#include "utility/os_utils.h"

#include <tuple>

#include "platform/local_time.h"
#include "platform/operating_system.h"
#include "utility/strings/string_utils.h"
#include "utility/three_way.h"

namespace TAVOUtils {

bool OSUtils::GetCurrentOSVersion(OSVersion& out) {
  const auto system = platform::describeSystem();
  return system && GetOSVersionFromOSVersionString(system->release, out);
}

bool OSUtils::GetCurrentOSBitness(OSBitness& out) {
  const auto system = platform::describeSystem();
  if (!system) return false;
  out = system->machine == "i386" ? OSBitness::Bits32 : OSBitness::Bits64;
  return true;
}

bool OSUtils::GetCurrentOSName(const OSVersion& version, std::string& out) {
  GetOSVersionStringFromOSVersion(version, out);
  out.insert(0, "Mac OS ");
  return true;
}

bool OSUtils::GetOSVersionStringFromOSVersion(const OSVersion& version, std::string& out) {
  out = StringUtils::StdStringFromStringWithFormat("%lld.%lld.%lld", version.majorVersion,
                                                   version.minorVersion, version.patchVersion);
  return true;
}

bool OSUtils::GetOSVersionFromOSVersionString(const std::string& text, OSVersion& out) {
  std::vector<std::string> parts;
  StringUtils::SplitStrings(parts, text, ".");
  std::erase(parts, "");
  parts.resize(3);
  out = {StringUtils::UTF8ToLong(parts[0]), StringUtils::UTF8ToLong(parts[1]),
         StringUtils::UTF8ToLong(parts[2])};
  return true;
}

int OSUtils::CompareOSVersion(const OSVersion& a, const OSVersion& b) {
  return compareThreeWay(std::tie(a.majorVersion, a.minorVersion, a.patchVersion),
                         std::tie(b.majorVersion, b.minorVersion, b.patchVersion));
}

bool OSUtils::IsOSVersionInRange(const OSVersion& version, const OSVersion& low,
                                 const OSVersion& high) {
  return CompareOSVersion(low, version) <= 0 && CompareOSVersion(version, high) <= 0;
}

bool OSUtils::GetTimeZoneOffset(long& out) {
  out = std::chrono::milliseconds(platform::standardTimeOffset()).count();
  return true;
}

}  // namespace TAVOUtils
