#include "module/core/notification_manager_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(Versions, PackIntoFourFieldsThatAreNotMasked) {
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"3.7.1.205", 0x0003'0007'0001'00CD},
      {"10.1", 0x000A'0001'0000'0000},
      {"1.2.3.4.5", 0x0001'0002'0003'0004},
      {" +7a.x..3", 0x0007'0000'0000'0003},
      {"", 0},
      {"70000", 0x1170'0000'0000'0000},
      {"1.65537", 0x0001'0001'0000'0000},
      {"1.-2.3", 0xFFFF'FFFE'0003'0000},
      {"1.2.-1", 0xFFFF'FFFF'FFFF'0000},
      {"1.2.3.-1", 0xFFFF'FFFF'FFFF'FFFF},
  };
  for (const auto& [text, bits] : cases) {
    EXPECT_EQ(NotificationManagerUtils::getVersionFromString(text), static_cast<std::int64_t>(bits))
        << text;
  }
}

TEST(Versions, CompareAsSignedNumbers) {
  EXPECT_EQ(NotificationManagerUtils::compareVersion("10.1", "9.9.9.9"), 1);
  EXPECT_EQ(NotificationManagerUtils::compareVersion("1.0", "1"), 0);
  EXPECT_EQ(NotificationManagerUtils::compareVersion("32768", "1"), -1);
}

}  // namespace
