#include "download/library/jobs/download_job.h"

#include "download/library/jobs/worker_thread_pool.h"
#include "download/library/manager/download_global_data.h"
#include "download/whole/download.h"

using namespace std::chrono_literals;
using namespace support;

namespace {

/// A prepared download whose downloader threads take `segments` segments of `segmentLength` bytes
/// each, and a serializer that waits to be resumed: the slowest of disks.
struct SlowDisk {
  SlowDisk(const DownloadInputParams& input, std::uint64_t segmentLength,
           std::uint64_t segments = 1, std::uint32_t threads = 1) {
    EXPECT_TRUE(data.init(input) && data.initializeFileDownload());
    data.getSegments().allocate(segments);
    for (std::uint64_t index = 0; index < segments; ++index) {
      const auto segment = std::make_shared<Segment>(index * segmentLength, segmentLength, index);
      data.createAndAddDownloadingJob(segment, static_cast<std::uint32_t>(index), 0, false);
    }
    data.remainingSegments = segments;

    EXPECT_TRUE(downloaders.createThreads(threads));
    EXPECT_TRUE(serializer.init(QueueType::Serialization, &data) && serializer.run());
    downloaders.activateAllThreads();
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
  WorkerThreadPool downloaders{data};
  WorkerThread serializer;
};

constexpr std::uint64_t kMiB = 0x100000;

/// A file of zeros that nginx serves over plain HTTP.
std::string serveZeros(Nginx& nginx, std::uint64_t size) {
  nginx.serve("zeros", "");
  std::filesystem::resize_file(nginx.pathOf("zeros"), size);
  return nginx.plainUrl("zeros");
}

TEST(DownloadJob, StopsReadingWhileTheDiskIsBehind) {
  Nginx nginx = trustedNginx();
  DownloadInputParams input = singleStream(serveZeros(nginx, 35 * kMiB));
  input.preferences.segmentSize = kMiB;
  SlowDisk download(input, 0);

  ASSERT_TRUE(eventually([&] { return download.waitingChunks() >= 32; }));
  platform::Clock::sleepFor(500ms);  // the time for fifty reads
  EXPECT_EQ(download.waitingChunks(), 32);

  EXPECT_EQ(std::filesystem::file_size(download.catchUp()), 35 * kMiB);
}

/// Waits until the reads stop, as they must while the serializer waits, and gives what they read.
std::uint64_t readInTheEnd(const DownloadGlobalData& data) {
  std::uint64_t before = 0;
  while (before != data.totalBytesReceived) {
    before = data.totalBytesReceived;
    platform::Clock::sleepFor(500ms);  // the time for fifty reads
  }
  return before;
}

// Each chunk that waits keeps the whole buffer of its segment, and so does each segment that is
// being read: it is the segments that count. The rest of the 64 MiB that a download may add goes to
// the responses and the threads. The link is held so that every thread has begun its segment before
// the first is complete.
TEST(DownloadJob, HoldsTwelveThreadsWithin32MiBWhileTheDiskIsBehind) {
  struct Case {
    std::uint64_t segment;
    std::uint64_t segments;
  };
  // The default size, and the largest that the preferences accept.
  for (const Case& row : {Case{2 * kMiB, 48}, Case{4 * kMiB, 24}}) {
    SCOPED_TRACE(row.segment);
    Nginx nginx = trustedNginx({.bytesPerSecond = 16 * kMiB});
    DownloadInputParams input =
        segmented(serveZeros(nginx, row.segments * row.segment), row.segment);
    SlowDisk download(input, row.segment, row.segments, /*threads=*/12);

    ASSERT_TRUE(eventually([&] { return download.data.totalBytesReceived >= row.segment; }));
    EXPECT_LE(readInTheEnd(download.data), 32 * kMiB);

    EXPECT_EQ(std::filesystem::file_size(download.catchUp()), row.segments * row.segment);
  }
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
