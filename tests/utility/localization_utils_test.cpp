/*
 * Checks two conversions against tables of literal rows: a language tag to a locale code, and the
 * LANGUAGE, LC_ALL and LANG variables to one such code.
 */
#include "utility/localization_utils.h"

#include <gtest/gtest.h>

#include "support/sandbox.h"

namespace {

TEST(Locale, ConvertsATagByItsLongestKnownBeginning) {
  EXPECT_EQ(GetVelorLanguageConversionTable().size(), 110);

  // "unchanged" marks a tag that must be refused: the call returns false and leaves the preset
  // string alone. "fr-CA-xyz" still matches by its beginning "fr-CA" and gives fr_CA.
  const std::pair<const char*, const char*> rows[] = {
      {"zh-Hant-HK", "zh_TW"}, {"zh_HK", "zh_TW"}, {"zh", "zh_CN"},     {"EN_gb", "en_GB"},
      {"EN", "en_US"},         {"pt-PT", "pt_BR"}, {"es-419", "es_ES"}, {"fr-CA-xyz", "fr_CA"},
      {"xx", "unchanged"},     {"e", "unchanged"}, {"", "unchanged"},
  };
  for (const auto& [tag, expected] : rows) {
    std::string code = "unchanged";
    EXPECT_EQ(Convert1766ToVelorLanguage(tag, code), expected != std::string("unchanged")) << tag;
    EXPECT_EQ(code, expected) << tag;
  }
}

TEST(Locale, IsTheFirstOfTheUsersLanguagesThatHasACode) {
  // LC_ALL wins over LANG. LANGUAGE is tried from left to right: in "xx:fr_CA:en", xx has no code,
  // so fr_CA is the result. With nothing usable the call still succeeds, with en_US.
  const struct {
    const char* language;
    const char* lcAll;
    const char* lang;
    const char* expected;
  } rows[] = {
      {"", "", "", "en_US"},
      {"", "", "C.UTF-8", "en_US"},
      {"", "", "de_AT.UTF-8@euro", "de_DE"},
      {"", "ja_JP.UTF-8", "de_DE", "ja_JP"},
      {"xx:fr_CA:en", "", "de_DE", "fr_CA"},
      {"AR", "", "ar_MA.UTF-8", "fr_MA"},
      {"ar", "", "ar_EG.UTF-8", "en_AE"},
      {"ar_SA:de", "", "", "de_DE"},
      {"", "", "ar_SA.UTF-8", "en_US"},
      {"he_IL:he:de", "", "", "en_IL"},
  };
  for (const auto& row : rows) {
    support::setEnvironment("LANGUAGE", row.language);
    support::setEnvironment("LC_ALL", row.lcAll);
    support::setEnvironment("LANG", row.lang);
    std::string code;
    EXPECT_TRUE(TAVOUtils::LocalizationUtils::GetOSLocale(code));
    EXPECT_EQ(code, row.expected) << row.language << "|" << row.lcAll << "|" << row.lang;
  }
}

}  // namespace
