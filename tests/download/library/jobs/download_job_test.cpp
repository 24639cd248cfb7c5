#include "download/library/jobs/download_job.h"

#include "download/library/manager/download_global_data.h"
#include "download/whole/download.h"

using namespace std::chrono_literals;
using namespace support;

namespace {

/// A prepared download with one downloader thread, and a serializer that waits to be resumed: the
/// slowest of disks.
struct SlowDisk {
  SlowDisk(const DownloadInputParams& input, std::uint64_t segmentLength) {
    EXPECT_TRUE(data.init(input) && data.initializeFileDownload());
    data.getSegments().allocate(1);
    data.createAndAddDownloadingJob(std::make_shared<Segment>(0, segmentLength, 0), 0, 0, false);
    data.remainingSegments = 1;

    EXPECT_TRUE(downloader.init(QueueType::Downloading, &data) && downloader.run());
    EXPECT_TRUE(serializer.init(QueueType::Serialization, &data) && serializer.run());
    downloader.resume();
  }

  int waitingChunks() { return data.getJobCount(QueueType::Serialization); }

  /// Finishes the download and gives the path of its file.
  std::string catchUp() {
    serializer.resume();
    EXPECT_TRUE(eventually([&] { return data.remainingSegments == 0; }));
    EXPECT_TRUE(data.finishOutputFile() && data.renameToFinal(""));
    return data.getFinalPath();
  }

  DownloadGlobalData data;
  WorkerThread downloader;
  WorkerThread serializer;
};

TEST(DownloadJob, StopsReadingWhileTheDiskIsBehind) {
  constexpr std::uint64_t kMiB = 0x100000;
  Nginx nginx = trustedNginx();
  nginx.serve("zeros", "");
  std::filesystem::resize_file(nginx.pathOf("zeros"), 35 * kMiB);
  DownloadInputParams input = singleStream(nginx.plainUrl("zeros"));
  input.preferences.segmentSize = kMiB;
  SlowDisk download(input, 0);

  ASSERT_TRUE(eventually([&] { return download.waitingChunks() >= 32; }));
  platform::Clock::sleepFor(500ms);  // the time for fifty reads
  EXPECT_EQ(download.waitingChunks(), 32);

  EXPECT_EQ(std::filesystem::file_size(download.catchUp()), 35 * kMiB);
}

TEST(DownloadJob, StartsAgainWhileItsEarlierChunksStillWait) {
  const std::string first = randomBytes(kLargeSegment, 1);
  const std::string second = randomBytes(kLargeSegment, 2);
  for (const bool wholeFile : {true, false}) {
    std::atomic<int> attempts = 0;
    const ScriptedServer server([&](const Request& request) {
      if (isProbe(request) || ++attempts > 1) return Reply::file(request, second);
      Reply reply = Reply::file(request, first);
      reply.cutAt = kFirstChunk + 1000;
      return reply;
    });
    SlowDisk download(
        wholeFile ? singleStream(server.url()) : segmented(server.url(), kLargeSegment),
        wholeFile ? 0 : kLargeSegment);

    ASSERT_TRUE(eventually([&] { return attempts == 2; }));
    ASSERT_TRUE(eventually([&] { return !download.data.getActivity().at(0).active; }));
    EXPECT_TRUE(readFile(download.catchUp()) == second);
  }
}

}  // namespace
