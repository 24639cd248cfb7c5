#include "platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/error_numbers.h"
#include "support/sandbox.h"

namespace fs = std::filesystem;

namespace {

TEST(AtomicFile, ReplacesTheOldFileOnlyWhenCommittedAndLeavesNoDraft) {
  const std::string path = support::writeFile(support::scratchPath("folder/file"), "old");
  for (const bool commit : {false, true}) {
    {
      platform::AtomicFile file;
      ASSERT_FALSE(file.open(path));
      ASSERT_FALSE(file.write("new"));
      EXPECT_EQ(support::readFile(path), "old");
      ASSERT_FALSE(commit && file.commit());
    }
    EXPECT_EQ(support::readFile(path), commit ? "new" : "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(support::scratchPath("folder")), {}), 1);
  }
}

TEST(ErrorNumbers, TravelAsTheNumbersOfMacOs) {
  const std::pair<int, int> rows[] = {
      {EACCES, 13}, {EAGAIN, 35}, {EDEADLK, 11}, {ECONNREFUSED, 61}};
  for (const auto& [native, portable] : rows) {
    EXPECT_EQ(platform::portableErrorNumber({native, std::generic_category()}), portable);
    EXPECT_EQ(platform::errorFromPortableNumber(portable).value(), native);
  }
  // Here it has the number that macOS gives to a refused connection.
  EXPECT_EQ(platform::portableErrorNumber({ENODATA, std::generic_category()}), EIO);
}

}  // namespace
