#include "download/library/files/file_handler.h"

#include <gmock/gmock.h>

#include "download/download_log.h"
#include "download/library/errors/error_handler.h"
#include "platform/clock.h"
#include "support/sandbox.h"

using namespace std::string_literals;

namespace {

ErrorRecord errorOf(const FileHandler& file) {
  ErrorRecord record;
  return file.getError(record);
}

TEST(FileHandler, WritesAndReadsAtOffsets) {
  const std::string path = support::writeFile(support::scratchPath("file"), "abcd");
  FileHandler file;
  ASSERT_TRUE(file.open(path));
  EXPECT_TRUE(file.write(6, "gh", 2));
  EXPECT_TRUE(file.write(1, "B", 1));
  EXPECT_EQ(support::readFile(path), "aBcd\0\0gh"s);

  std::string bytes = ".....";
  EXPECT_TRUE(file.read(6, bytes.data(), bytes.size()));
  EXPECT_EQ(bytes, "gh...");
  EXPECT_TRUE(file.readToEnd(bytes, 3));
  EXPECT_EQ(bytes, "d\0\0gh"s);

  EXPECT_TRUE(file.close());
  EXPECT_TRUE(file.close());
  EXPECT_FALSE(file.read(0, bytes.data(), 1));
  EXPECT_FALSE(file.write(0, "x", 1));
  EXPECT_EQ(errorOf(file).type, ErrorType::ERROR_NONE);
  EXPECT_EQ(errorOf(file).message,
            "Failed to write the segment in the file which is to be downloaded");
}

TEST(FileHandler, GivesUpOpeningAfterTwoAttempts) {
  platform::Clock::setSpeed(100);
  const std::pair<std::string, int> rows[] = {{support::scratchPath("missing"), 514},
                                              {support::homePath(), 10030}};
  for (const auto& [path, code] : rows) {
    FileHandler file;
    EXPECT_FALSE(file.open(path));
    EXPECT_EQ(errorOf(file).type, ErrorType::ERROR_FILE_SYSTEM);
    EXPECT_EQ(errorOf(file).code, code);
    EXPECT_THAT(support::downloadLogText(),
                testing::HasSubstr("Retry count: 2 reached, but File handle for " + path));
  }
}

TEST(FileHandler, ReportsAWriteWithoutRoomAsAFullDiskThoughBytesAreFree) {
  FileHandler file;
  ASSERT_TRUE(file.open("/dev/full"));
  EXPECT_FALSE(file.write(0, "x", 1));

  ErrorHandler handler;
  ErrorStruct report;
  handler.handleError(errorOf(file));
  handler.getErrorInfo(report);
  EXPECT_EQ(report.errorCode, DownloadError::DiskFull);
  EXPECT_EQ(report.systemCode, 10020);
}

}  // namespace
