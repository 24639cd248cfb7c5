#include <gmock/gmock.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "support/bytes.h"
#include "utility/strings/gunzip.h"
#include "utility/strings/string_utils.h"

using testing::ElementsAre;
using testing::MatchesRegex;
using testing::Pair;

namespace {

std::string encoded(const std::string& bytes) {
  std::string text;
  EXPECT_TRUE(StringUtils::EncodeDataInBase64(bytes.data(), static_cast<int>(bytes.size()), text));
  return text;
}

std::optional<std::string> decoded(const std::string& text) {
  std::string bytes;
  if (!StringUtils::DecodeBase64Data(text.data(), static_cast<int>(text.size()), bytes)) return {};
  return bytes;
}

TEST(Guid, IsRandomWithoutTouchingTheHostsGenerator) {
  ::srandom(7);
  const long expected = ::random();

  ::srandom(7);
  std::string first;
  std::string second;
  StringUtils::GUIDString(first);
  StringUtils::GUIDString(second);

  EXPECT_EQ(::random(), expected);
  EXPECT_NE(first, second);
  EXPECT_THAT(first,
              MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
}

TEST(Guid, ShortensToUrlSafeBase64) {
  std::string guid = "{FBEFFFFF-0000-0000-0000-000000000001}";
  EXPECT_TRUE(StringUtils::GUIDToBase64(guid));
  EXPECT_EQ(guid, "--___wAAAAAAAAAAAAAAAQ");

  guid = "{}";
  EXPECT_FALSE(StringUtils::GUIDToBase64(guid));
  EXPECT_EQ(guid, "{}");
}

TEST(Base64, EncodesWithPaddingAndDecodesAgain) {
  EXPECT_EQ(encoded("f"), "Zg==");
  EXPECT_EQ(encoded("fo"), "Zm8=");
  EXPECT_EQ(encoded("foobar"), "Zm9vYmFy");
  const std::string bytes = support::randomBytes(1000);
  EXPECT_EQ(decoded(encoded(bytes)), bytes);

  unsigned char* buffer = nullptr;
  int length = 0;
  ASSERT_TRUE(StringUtils::DecodeBase64Data("Zm8=", 4, &buffer, length));
  const std::unique_ptr<unsigned char[]> owner(buffer);
  EXPECT_EQ(std::string(buffer, buffer + length), "fo");
}

TEST(Base64, DecodesLenientlyButRefusesBrokenGroups) {
  const std::pair<const char*, std::optional<std::string>> rows[] = {
      {"Zm 9v\n", "foo"}, {"Zg==Zg==", "ff"}, {"Z?==", "d"}, {" \xff ", ""},
      {"", {}},           {"Zm9", {}},        {"=Zm9", {}},  {"Zm=v", {}},
  };
  for (const auto& [text, bytes] : rows) EXPECT_EQ(decoded(text), bytes) << text;
}

TEST(UrlEncoding, EscapesAndUnescapesOnlyUtf8) {
  std::string text = "a b/é+~(1)!";
  EXPECT_TRUE(StringUtils::GetURLEncodedString(text));
  EXPECT_EQ(text, "a%20b%2F%C3%A9%2B~(1)!");
  text += "+%2f";
  EXPECT_TRUE(StringUtils::GetURLDecodedString(text));
  EXPECT_EQ(text, "a b/é+~(1)!+/");

  for (const std::string refused : {"100%", "%2", "%-1", "%FF", "\xff"}) {
    text = refused;
    EXPECT_FALSE(StringUtils::GetURLDecodedString(text)) << refused;
    EXPECT_EQ(text, refused);
  }
  EXPECT_FALSE(StringUtils::GetURLEncodedString(text));
}

TEST(UrlEncoding, ListsTheParametersOfAQuery) {
  std::map<std::string, std::string> params;
  EXPECT_FALSE(StringUtils::GetURLQueryParamsList("", params));
  EXPECT_TRUE(StringUtils::GetURLQueryParamsList("page?x=1&y=%20=c&&flag&x=3", params));
  EXPECT_THAT(params, ElementsAre(Pair("flag", ""), Pair("x", "3"), Pair("y", "%20")));
}

TEST(Gunzip, UnpacksTheFirstMemberAndRefusesDamage) {
  const std::string wellPacked(3'000'000, 'x');
  const std::string packed = support::gzipped(wellPacked);
  std::string badChecksum = packed;
  badChecksum[packed.size() - 5] ^= 1;

  const struct {
    const char* name;
    std::string in;
    std::optional<std::string> out;
  } rows[] = {
      {"whole", packed, wellPacked},
      {"nothing", "", ""},
      {"two members", support::gzipped("one") + support::gzipped("two"), "one"},
      {"one byte", "\x1f", {}},
      {"not gzip", "plain text", {}},
      {"cut", packed.substr(0, packed.size() - 1), {}},
      {"bad checksum", badChecksum, {}},
  };
  for (const auto& row : rows) {
    std::string out = "stale";
    EXPECT_EQ(StringUtils::GunzipString(row.in, out), row.out.has_value()) << row.name;
    EXPECT_TRUE(out == row.out.value_or("")) << row.name;
  }
}

TEST(Gunzip, TakesItsInputInAnyPiecesAndStopsWhenTheSinkRefuses) {
  const std::string bytes = support::randomBytes(5000);
  const std::string packed = support::gzipped(bytes);
  std::size_t position = 0;
  const auto byteByByte = [&] {
    return std::string_view(packed).substr(std::min(position++, packed.size()), 1);
  };

  std::string out;
  EXPECT_TRUE(TAVOUtils::gunzip(byteByByte, [&](std::string_view piece) {
    out += piece;
    return true;
  }));
  EXPECT_EQ(out, bytes);

  position = 0;
  EXPECT_FALSE(TAVOUtils::gunzip(byteByByte, [](std::string_view) { return false; }));
}

}  // namespace
