/*
 * Checks that parseContentRange gives either a complete range or nothing at all.
 */
#include "download/library/jobs/content_range.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentRange, IsReadOnlyWhenAllOfItMakesSense) {
  EXPECT_EQ(parseContentRange("bytes 0-0/1"), (ContentRange{0, 0, 1}));
  EXPECT_EQ(parseContentRange("Bytes=5-5000000000/*"), (ContentRange{5, 5'000'000'000}));
  // 18446744073709551616 is 2^64, one more than 64 bits hold, and must not wrap to 0.
  for (const char* text : {"", "bytes", "bytes ", "bytes */100", "bytes 5-4/100", "bytes 0-9",
                           "bytes 0-9/", "bytes -1-9/10", "lines 0-9/10",
                           "bytes 0-9/10, bytes 1-2/10", "bytes 0-18446744073709551616/*"}) {
    EXPECT_EQ(parseContentRange(text), std::nullopt) << text;
  }
}

}  // namespace
