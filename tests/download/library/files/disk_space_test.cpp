#include "download/library/files/disk_space.h"

#include <gtest/gtest.h>

namespace {

TEST(DiskQuota, LeavesWhatIsBelowItsSoftLimitOrElseItsHardOne) {
  const struct {
    const char* name;
    platform::DiskQuota quota;
    std::optional<std::uint64_t> left;
  } rows[] = {
      {"no limit", {.used = 50}, std::nullopt},
      {"hard limit", {.hardLimit = 200, .used = 50}, 150},
      {"both limits", {.softLimit = 100, .hardLimit = 200, .used = 50}, 50},
      {"used up", {.softLimit = 100, .used = 100}, 0},
      {"exceeded", {.softLimit = 100, .hardLimit = 200, .used = 101}, 0},
  };
  for (const auto& row : rows) EXPECT_EQ(bytesLeftOf(row.quota), row.left) << row.name;
}

}  // namespace
