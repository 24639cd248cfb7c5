/*
 * Checks that a mutex failure is logged and ends the process.
 */
#include "download/library/mutex.h"

#include <gmock/gmock.h>

#include "download/download_log.h"

namespace {

TEST(MutexDeathTest, LogsAFailureAndEndsTheProcess) {
  // An exit status keeps only eight bits, so -24 arrives as 232.
  EXPECT_EXIT(Mutex().lock(), testing::ExitedWithCode(-24 & 0xFF), "");
  EXPECT_THAT(support::downloadLogText(), testing::HasSubstr("Error deleting mutex"));
}

}  // namespace
