#pragma once

#include <map>
#include <string>

namespace TAVOUtils {

/// The user's language as a locale code, such as "en_US". Any thread may call it.
class LocalizationUtils {
 public:
  /// The first of the user's preferred languages that has a locale code. When none has, an empty
  /// `out` becomes "en_US".
  static bool GetOSLocale(std::string& out);
};

}  // namespace TAVOUtils

/// The locale code for an RFC 1766 language tag, or for the longest beginning of it that has one.
/// False leaves `out` as it was.
bool Convert1766ToVelorLanguage(const std::string& tag, std::string& out);

/// Language tag to locale code. Nobody changes it.
std::map<std::string, std::string>& GetVelorLanguageConversionTable();
