/*
 * Feeds property lists in XML and in hand-built binary form to PropertyList and checks that both
 * read alike. Whatever is absent, damaged or excessive must come out as an empty value.
 */
#include "platform/property_list.h"

#include <gtest/gtest.h>

#include "support/property_lists.h"

using namespace std::string_literals;
using platform::PropertyList;

namespace {

/// A binary list of these values, the first of them on top. A reference is one byte.
std::string binaryList(const std::vector<std::string>& values) {
  std::string list = "bplist00";
  std::string offsets;
  // Offsets take two bytes, high byte first, so a list has to stay below 65536 bytes.
  const auto position = [&] { return std::string{char(list.size() >> 8), char(list.size())}; };
  for (const auto& value : values) {
    offsets += position();
    list += value;
  }
  const std::string zeros(6, '\0');
  // The count is a single char, which allows at most 255 values. The sums work on copies, so list
  // still ends where the offsets begin, and position() gives the start of that table.
  return list + offsets + zeros + "\2\1" + zeros + '\0' + char(values.size()) + zeros + "\0\0"s +
         zeros + position();
}

TEST(PropertyList, ReadsBothFormsAndGivesNothingForWhatIsNotThere) {
  for (const std::string& bytes :
       {support::propertyList("k", "<array><string>a fairly long text</string><true/></array>"),
        binaryList(
            {"\xD1\1\2", "\x51k", "\xA2\3\4", "\x5F\x10\x12"s + "a fairly long text", "\x09"})}) {
    const auto items = PropertyList::parse(bytes)["k"].items();
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].text(), "a fairly long text");
    EXPECT_EQ(items[1].text(), std::nullopt);
    // Looking up a key in a text gives an empty value that can itself be looked into, so lookups
    // chain without checks.
    EXPECT_TRUE(items[0]["k"]["k"].items().empty());
    EXPECT_TRUE(PropertyList::parse(bytes.substr(0, bytes.size() / 2))["k"].items().empty());
  }
}

TEST(PropertyList, RefusesListsThatWouldExhaustStackOrMemory) {
  std::string nested;
  for (int level = 0; level < 500000; ++level) nested += "<array>";
  EXPECT_TRUE(PropertyList::parse(support::propertyList("k", nested))["k"].items().empty());

  // Each array holds the next one twice.
  std::vector<std::string> doubling;
  // Value 0 refers twice to value 1, and so on through 59 arrays of three bytes each. Read out in
  // full they would yield 2^59 values.
  for (char next = 1; next < 60; ++next) doubling.push_back({'\xA2', next, next});
  doubling.emplace_back("\x09");
  EXPECT_TRUE(PropertyList::parse(binaryList(doubling)).items().empty());
}

}  // namespace
