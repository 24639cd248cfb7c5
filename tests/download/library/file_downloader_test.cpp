#include "download/library/file_downloader.h"

#include <gmock/gmock.h>

#include "download/download_log.h"

namespace {

TEST(DownloadLibrary, RefusesItsEntryFunctionsOutOfOrder) {
  std::uint64_t handle = 0;
  FileDownloader* downloader = nullptr;
  EXPECT_EQ(createFileDownloader(&handle, &downloader), DownloadResult::InvalidParameter);
  EXPECT_EQ(closeFileDownloader(&downloader), DownloadResult::InvalidParameter);

  ASSERT_EQ(initializeDownloadLibrary(&handle), DownloadResult::Done);
  EXPECT_EQ(initializeDownloadLibrary(&handle), DownloadResult::AlreadyInitialized);
  ASSERT_EQ(createFileDownloader(&handle, &downloader), DownloadResult::Done);
  const FileDownloader* first = downloader;
  EXPECT_EQ(createFileDownloader(&handle, &downloader), DownloadResult::AlreadyInitialized);
  EXPECT_EQ(downloader, first);

  EXPECT_EQ(closeFileDownloader(&downloader), DownloadResult::Done);
  EXPECT_EQ(downloader, nullptr);
  EXPECT_EQ(terminateDownloadLibrary(&handle), DownloadResult::Done);
  EXPECT_EQ(terminateDownloadLibrary(&handle), DownloadResult::InvalidParameter);
  EXPECT_THAT(support::downloadLogText(),
              testing::ContainsRegex(R"(\*start of Download\*.*FTR Version is [0-9]+\..*\*End\*)"));
}

}  // namespace
