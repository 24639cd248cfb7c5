/*
 * Sets two readers of numbers side by side: parseInteger takes what it can from the front of a
 * text, while parseDecimalStrict takes all of it or nothing. Both write 0 when they find no
 * number.
 */
#include "download/library/number_text.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberText, ReadsALeadingIntegerLeniently) {
  const std::pair<const char*, std::int64_t> rows[] = {{"8080abc", 8080}, {" +7", 7}, {"-1", -1},
                                                       {"abc", 0},        {"", 0},    {"0x10", 0}};
  for (const auto& [text, expected] : rows) {
    // No row expects 99, so the 0 of a failed reading must really have been written.
    std::int64_t value = 99;
    parseInteger(text, value);
    EXPECT_EQ(value, expected) << text;
  }
}

TEST(NumberText, ReadsNothingButDigitsStrictly) {
  const std::pair<std::string, std::uint64_t> rows[] = {{"0012", 12},
                                                        {"12 ", 0},
                                                        {"1a", 0},
                                                        {"-1", 0},
                                                        {"", 0},
                                                        {"18446744073709551615", UINT64_MAX},
                                                        {"18446744073709551616", 0},
                                                        {"18446744073709551619", 0},
                                                        {"99999999999999999999", 0}};
  for (const auto& [text, expected] : rows) {
    std::uint64_t value = 99;
    // The extra digit lies beyond the given length: "0012" is passed as "00125" and must still
    // give 12.
    parseDecimalStrict((text + "5").c_str(), text.size(), value);
    EXPECT_EQ(value, expected) << text;
  }
}

}  // namespace
