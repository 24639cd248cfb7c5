#include "utility/localization_utils.h"

#include <array>

#include "platform/languages.h"
#include "platform/lasting.h"
#include "utility/strings/string_utils.h"

namespace {

constexpr std::size_t kLanguageLength = std::string_view("zh").size();
constexpr std::size_t kWithCountryLength = std::string_view("zh-cn").size();
constexpr std::size_t kWithScriptLength = std::string_view("zh-Hans").size();

/// Of several codes of one language, the first stands for the language alone.
constexpr std::array kLocaleCodes{
    "cs_CZ", "da_DK", "de_DE", "el_GR", "en_US", "en_GB", "es_ES", "es_LA", "es_NA", "es_MX",
    "fi_FI", "fr_FR", "fr_CA", "hu_HU", "it_IT", "ja_JP", "ko_KR", "nb_NO", "nl_NL", "pl_PL",
    "pt_BR", "ro_RO", "ru_RU", "sv_SE", "tr_TR", "uk_UA", "zh_CN", "zh_TW",
};

std::map<std::string, std::string> buildConversionTable() {
  std::map<std::string, std::string> table{
      {"zh-Hans", "zh_CN"}, {"zh-Hant", "zh_TW"}, {"zh-hk", "zh_TW"}, {"zh_HK", "zh_TW"}};
  for (const std::string code : kLocaleCodes) {
    std::string spelling = StringUtils::ToLower(code);
    table.emplace(code, code);
    table.emplace(spelling, code);
    spelling[kLanguageLength] = '-';
    table.emplace(spelling, code);
    table.emplace(code.substr(0, kLanguageLength), code);
  }
  return table;
}

/// French in the Maghreb, English elsewhere.
const char* localeForArabic() {
  const std::string locale = StringUtils::ToLower(platform::localeIdentifier());
  return locale == "ar_dz" || locale == "ar_tn" || locale == "ar_ma" ? "fr_MA" : "en_AE";
}

bool convertPreferredLanguage(const std::string& tag, std::string& out) {
  if (StringUtils::EqualsIgnoringCase(tag, "ar")) {
    out = localeForArabic();
    return true;
  }
  if (StringUtils::EqualsIgnoringCase(tag, "he")) {
    out = "en_IL";
    return true;
  }
  return Convert1766ToVelorLanguage(tag, out);
}

}  // namespace

bool TAVOUtils::LocalizationUtils::GetOSLocale(std::string& out) {
  for (const auto& tag : platform::preferredLanguages()) {
    if (convertPreferredLanguage(tag, out)) break;
  }
  if (out.empty()) out = "en_US";
  return true;
}

bool Convert1766ToVelorLanguage(const std::string& tag, std::string& out) {
  const auto& table = GetVelorLanguageConversionTable();
  const std::string lowerCase = StringUtils::ToLower(tag);
  for (const auto& key :
       {tag, tag.substr(0, kWithScriptLength), tag.substr(0, kWithCountryLength),
        lowerCase.substr(0, kWithCountryLength), lowerCase.substr(0, kLanguageLength)}) {
    if (const auto row = table.find(key); row != table.end()) {
      out = row->second;
      return true;
    }
  }
  return false;
}

std::map<std::string, std::string>& GetVelorLanguageConversionTable() {
  static platform::Lasting<std::map<std::string, std::string>> table(buildConversionTable());
  return *table;
}
