#include "utility/strings/string_utils.h"

#include <gmock/gmock.h>

#include <array>
#include <cerrno>
#include <limits>
#include <locale>

#include "support/captured_log.h"

using testing::ElementsAre;
using testing::FieldsAre;
using Texts = std::vector<std::string>;

namespace {

TEST(StringUtils, ComposesToNfcAndPassesOtherBytesThrough) {
  std::string out;
  StringUtils::UTF8ToNFCNative("e\u0301", out);
  EXPECT_EQ(out, "\u00e9");
  StringUtils::UTF8ToNFCNative("a\xff", out);
  EXPECT_EQ(out, "a\xff");
  StringUtils::UTF8ToNative(nullptr, out);
  EXPECT_EQ(out, "");
}

TEST(StringUtils, ReadsTheLeadingNumber) {
  const struct {
    const char* text;
    long long decimal;
    long long decimalOrHexadecimal;
  } rows[] = {
      {"", 0, 0},
      {"abc", 0, 0},
      {" -12abc", -12, -12},
      {"010", 10, 10},
      {"0x1F", 0, 31},
      {"0X10", 0, 16},
      {" 0x10", 0, 0},
      {"43200000000", 43200000000, 43200000000},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(StringUtils::UTF8ToLong(row.text), row.decimal) << row.text;
    EXPECT_EQ(StringUtils::NativeStringToLong(row.text), row.decimalOrHexadecimal) << row.text;
  }
}

TEST(StringUtils, WritesRealsAndPointers) {
  std::string out;
  StringUtils::DoubleToNativeString(1.5, out);
  EXPECT_EQ(out, "1.500000");
  StringUtils::DoubleToNativeString(std::numeric_limits<double>::lowest(), out);
  EXPECT_EQ(out, std::to_string(std::numeric_limits<double>::lowest()));

  StringUtils::PtrToNativeStr(nullptr, out);
  EXPECT_EQ(out, "0x0");
  StringUtils::PtrToNativeStr(&out, out);
  EXPECT_EQ(StringUtils::NativeStrToPtr(out), &out);
}

TEST(StringUtils, SplitsAtOneDelimiterAndJoinsAgain) {
  const std::pair<std::string, Texts> rows[] = {
      {"", {}}, {"abc", {"abc"}}, {"a, , b", {"a", "", "b"}}, {", ", {"", ""}}};
  for (const auto& [text, expected] : rows) {
    Texts pieces{"stale"};
    EXPECT_EQ(StringUtils::SplitStrings(pieces, text, ", "), std::ssize(expected));
    EXPECT_EQ(pieces, expected);
    EXPECT_EQ(StringUtils::CombineStrings(pieces, ", "), text);
  }
}

TEST(StringUtils, SplitsAtSeveralDelimitersInTheirOrder) {
  const struct {
    const char* text;
    Texts delimiters;
    Texts expected;
  } rows[] = {
      {"a,b;c", {";", ","}, {"kept", "a,b", "c"}},
      {"a,b;c", {",", ";"}, {"kept", "a", "b", "c"}},
      {";a;", {";"}, {"kept", "", "a"}},
      {"a,b;", {";", ","}, {"kept", "a", "b"}},
      {"", {";"}, {"kept", ""}},
      {"ab", {""}, {"kept", "ab"}},
  };
  for (const auto& row : rows) {
    Texts pieces{"kept"};
    EXPECT_EQ(StringUtils::SplitStrings(pieces, row.text, row.delimiters),
              std::ssize(row.expected) - 1);
    EXPECT_EQ(pieces, row.expected);
  }
}

TEST(StringUtils, EditsTextByteByByte) {
  std::string text = "aaa";
  StringUtils::Replace(text, "a", "aa");
  StringUtils::Replace(text, "", "never");
  EXPECT_EQ(text, "aaaaaa");

  EXPECT_EQ(StringUtils::Trim("/\\a/b//", "/\\"), "a/b");
  EXPECT_EQ(StringUtils::Trim("///", "/"), "");
  EXPECT_EQ(StringUtils::ToLower("@AZ[É"), "@az[É");
  EXPECT_EQ(StringUtils::ToUpper("`az{é"), "`AZ{é");
  EXPECT_FALSE(StringUtils::IsMultiByte(L"a\u00ff"));
  EXPECT_TRUE(StringUtils::IsMultiByte(L"a\u0100"));

  std::string list;
  StringUtils::AppendQuotedString(StringUtils::AppendQuotedString(list, "one"), "it's");
  EXPECT_EQ(list, "'one','it''s'");
}

TEST(StringUtils, CutsWhatDoesNotFit) {
  const std::string tooLong(5000, 'x');
  EXPECT_EQ(StringUtils::StdStringFromStringWithFormat("%s", tooLong.c_str()).size(), 4095);

  support::CapturedLog log;
  std::array<char, 4> buffer{};
  EXPECT_TRUE(StringUtils::StringCopy(buffer.data(), buffer.size(), "abc", 3));
  EXPECT_FALSE(StringUtils::StringCopy(buffer.data(), buffer.size(), "wxyz", 4));
  EXPECT_FALSE(StringUtils::StringCopy(buffer.data(), -1, "abc", 3));
  EXPECT_STREQ(buffer.data(), "wxy");
  EXPECT_THAT(log.take(),
              ElementsAre("40 TAVOUtils/StringUtils: Failed to Copy SrcStr to DestStr, error: "
                          "destination buffer is small",
                          "40 TAVOUtils/StringUtils: destination or source length is zero"));
}

TEST(StringUtils, DescribesTheLastError) {
  errno = ENOENT;
  EXPECT_EQ(StringUtils::GetLastErrorString(-1), "Error 2 No such file or directory");
}

TEST(StringUtils, SearchesAndReplacesByRegularExpression) {
  EXPECT_TRUE(StringUtils::MatchRegularExpression("ABC", "xabcx", /*caseSensitive=*/false));
  EXPECT_FALSE(StringUtils::MatchRegularExpression("ABC", "xabcx", /*caseSensitive=*/true));
  EXPECT_EQ(StringUtils::ReplaceRegularExpression(R"((\d+))", "a1b22", "[$1]", true), "a[1]b[22]");

  EXPECT_FALSE(StringUtils::MatchRegularExpression("(", "(", true));
  EXPECT_EQ(StringUtils::ReplaceRegularExpression("(", "text", "", true), "");
}

TEST(StringUtils, MatchesTheSameWhateverTheHostsLocale) {
  struct Turkish : std::ctype<char> {
    char do_tolower(char c) const override { return c == 'I' ? '\xFD' : ctype::do_tolower(c); }
  };
  const std::locale previous = std::locale::global(std::locale(std::locale(), new Turkish));
  EXPECT_TRUE(StringUtils::MatchRegularExpression("file", "FILE", /*caseSensitive=*/false));
  std::locale::global(previous);
}

TEST(StringUtils, ReadsAndComparesVersions) {
  StringUtils::PackageVersion full{};
  StringUtils::GetPackageVersionFromPackageVersionString("3.x.1.205.9", full);
  EXPECT_THAT(full, FieldsAre(3, 0, 1, 205));
  auto partial = full;
  StringUtils::GetPackageVersionFromPackageVersionString("3.7", partial);
  EXPECT_THAT(partial, FieldsAre(3, 7, 1, 205));
  EXPECT_EQ(StringUtils::ComparePackageVersion(full, partial), -1);

  EXPECT_EQ(StringUtils::CompareNumericalVersionStrings("1.10", "1.9"), 1);
  EXPECT_EQ(StringUtils::CompareNumericalVersionStrings("1.2", "1.2.0"), -1);
  EXPECT_EQ(StringUtils::CompareNumericalVersionStrings("0x10", "16"), 0);
}

}  // namespace
