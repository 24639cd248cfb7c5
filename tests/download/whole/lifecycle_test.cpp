/*
 * Takes downloads through their life against local servers: init, start, stop, close and the next
 * file on the same downloader. Stalled replies hold a download at a chosen point, and the tests
 * that interfere with one there wait until a request or a log line shows that it has got that far.
 * Stop and close differ in what they leave: a stop deletes the unfinished files, while a close
 * during the transfer keeps them.
 */
#include <future>
#include <regex>
#include <thread>

#include "download/download_log.h"
#include "download/whole/download.h"

using namespace std::chrono_literals;
using namespace support;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using Result = DownloadResult;

namespace {

/// How many threads and descriptors the process has.
std::pair<std::size_t, std::size_t> resources() {
  return {namesIn("/proc/self/task").size(), namesIn("/proc/self/fd").size()};
}

TEST(Lifecycle, RefusesWhatItsStateDoesNotAllow) {
  // The reply stalls after one byte, which keeps the download running until the release, so that
  // the refusals of that state can be checked.
  ScriptedServer server(always({.body = "asset", .stallAt = 1}));
  FileDownloader downloader;
  ErrorStruct error;
  EXPECT_EQ(downloader.startDownload(), Result::NotInitialized);
  EXPECT_EQ(downloader.setPreference({}), Result::NotInitialized);
  EXPECT_EQ(downloader.stopDownload(), Result::NotInitialized);
  // A refused init leaves the downloader uninitialised, so the valid one below still returns Done.
  EXPECT_EQ(downloader.init({}), Result::Failure);
  downloader.getErrorInfo(error);
  EXPECT_EQ(error.message, "Input parameter structure contains invalid values as preference");

  const DownloadInputParams input = singleStream(server.url());
  ASSERT_EQ(downloader.init(input), Result::Done);
  EXPECT_EQ(downloader.init(input), Result::AlreadyInitialized);
  // This refusal does not undo the init, as the start after it succeeds.
  EXPECT_EQ(downloader.stopDownload(), Result::AlreadyStopped);

  ASSERT_EQ(downloader.startDownload(), Result::Done);
  EXPECT_EQ(downloader.startDownload(), Result::AlreadyInitialized);
  EXPECT_EQ(downloader.setPreference({}), Result::Running);

  server.release();
  ASSERT_EQ(awaitEnd(downloader), DownloadState::Completed);
  EXPECT_EQ(downloader.startDownload(), Result::Failure);
  EXPECT_EQ(downloader.close(), Result::Done);
  EXPECT_EQ(downloader.close(), Result::Done);
}

TEST(Lifecycle, KeepsTheCauseOfAPauseOrAnEndThroughARefusal) {
  const struct {
    int status;
    DownloadState state;
    DownloadError error;
  } rows[] = {
      {407, DownloadState::Paused, DownloadError::ProxyAuthentication},
      {404, DownloadState::Failed, DownloadError::NotFound},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status);
    const ScriptedServer server(always({.status = row.status}));
    Download download(singleStream(server.url()));
    ASSERT_EQ(download.run(), row.state);
    // The refused start must not write its own outcome over the error, so after a 407 the cause
    // still reads ProxyAuthentication.
    EXPECT_EQ(download.downloader.startDownload(), Result::AlreadyInitialized);
    EXPECT_EQ(download.error().errorCode, row.error);
    EXPECT_EQ(download.error().systemCode, row.status);
  }
}

TEST(Lifecycle, ADownloaderCarriesNothingOverToItsNextFile) {
  Nginx nginx = trustedNginx({.gzip = true});
  const std::string small = randomBytes(kSmallSegment, 1);
  const std::string large = randomBytes(5 * kSmallSegment, 2);
  // The order puts unlike downloads next to each other: a failure, segments, a packed single
  // stream, a larger file, then a smaller one again. An error, size or segment count that survived
  // the close would spoil the next turn. A null pointer marks the turn that must fail.
  const std::pair<DownloadInputParams, const std::string*> turns[] = {
      {singleStream(nginx.url("missing")), nullptr},
      {segmented(nginx.serve("small", small)), &small},
      {singleStream(nginx.serve("packed", small)), &small},
      {segmented(nginx.serve("large", large)), &large},
      {segmented(nginx.url("small")), &small},
  };
  FileDownloader downloader;
  for (const auto& [input, bytes] : turns) {
    SCOPED_TRACE(input.serverfullpath);
    ASSERT_EQ(downloader.init(input), Result::Done);
    ASSERT_EQ(downloader.startDownload(), Result::Done);
    EXPECT_EQ(awaitEnd(downloader), bytes ? DownloadState::Completed : DownloadState::Failed);
    ErrorStruct error;
    downloader.getErrorInfo(error);
    EXPECT_EQ(error.errorCode, bytes ? DownloadError::None : DownloadError::NotFound);
    EXPECT_TRUE(!bytes || readFile(input.targetDir + "/file") == *bytes);
    // Without this the next init would return AlreadyInitialized.
    downloader.close();
  }
}

// A file that is given no thread count keeps the one that the last download ran with.
TEST(Lifecycle, ADownloaderKeepsTheThreadCountThatItsDownloadRanWith) {
  traceDownloads();
  Nginx nginx = trustedNginx();
  // Two segments occupy only two of the four threads allowed. The large file has eight segments
  // and could use more, so a second count of 2 must come from the first download.
  const std::string small = randomBytes(2 * kSmallSegment, 1);
  const std::string large = randomBytes(8 * kSmallSegment, 2);
  DownloadInputParams next = segmented(nginx.serve("large", large));
  next.preferences.maxThreads = 0;
  FileDownloader downloader;
  for (const auto& input : {segmented(nginx.serve("small", small)), next}) {
    ASSERT_EQ(downloader.init(input), Result::Done);
    ASSERT_EQ(downloader.startDownload(), Result::Done);
    EXPECT_EQ(awaitEnd(downloader), DownloadState::Completed);
    downloader.close();
  }
  EXPECT_EQ(readFile(next.targetDir + "/file"), large);

  const std::regex counted("Number of downloader threads are (\\d+)");
  std::vector<std::string> counts;
  const std::string log = downloadLogText();
  for (std::sregex_iterator line(log.begin(), log.end(), counted), end; line != end; ++line) {
    counts.push_back((*line)[1]);
  }
  EXPECT_THAT(counts, ElementsAre("2", "2"));
}

TEST(Lifecycle, ReportsAFolderThatCannotBeMade) {
  DownloadInputParams input = singleStream("http://127.0.0.1:1/asset");
  // A plain file stands where the parent folder would be, so even root cannot create the folder.
  input.targetDir = writeFile(scratchPath("plain"), "") + "/below";
  Download download(input);
  EXPECT_EQ(download.start(), Result::Failure);
  EXPECT_NE(download.error().errorCode, DownloadError::None);
}

TEST(Lifecycle, LogsNoSecretOfTheUrl) {
  const ScriptedServer server(always({.body = "asset"}));
  Download download(singleStream(server.url("asset?signature=secret")));
  download.run();
  // Finding the URL without its query shows that the line was logged at all; otherwise the next
  // check would prove nothing.
  EXPECT_THAT(downloadLogText(), HasSubstr("File download complete: " + server.url("asset")));
  EXPECT_THAT(downloadLogText(), Not(HasSubstr("secret")));
}

TEST(Lifecycle, StopDeletesOnlyWhatTheDownloadLeftUnfinished) {
  const std::string bytes = randomBytes(2 * kSmallSegment);
  ScriptedServer server([&](const Request& request) {
    Reply reply = Reply::file(request, bytes);
    // Probes are answered in full so that start succeeds. The segments stall, which leaves both
    // unfinished files on disk for the stop to delete.
    if (!isProbe(request)) reply.stallAt = 10;
    return reply;
  });

  Download alone(segmented(server.url()));
  alone.start();
  EXPECT_THAT(alone.names(), ElementsAre(kTempName, kMetaName));
  EXPECT_EQ(alone.downloader.stopDownload(), Result::Done);
  EXPECT_EQ(alone.status().state, DownloadState::Stopped);
  // The download made this folder and nothing else is in it, so it goes too. In the second case a
  // foreign file keeps it, and in the third it stays because it was there before.
  EXPECT_FALSE(std::filesystem::exists(alone.input.targetDir));

  Download inCompany(segmented(server.url()));
  inCompany.start();
  writeFile(inCompany.path("letter"), "keep me");
  inCompany.downloader.stopDownload();
  EXPECT_THAT(inCompany.names(), ElementsAre("letter"));

  Download inOldFolder(segmented(server.url()));
  std::filesystem::create_directory(inOldFolder.input.targetDir);
  inOldFolder.start();
  inOldFolder.downloader.stopDownload();
  EXPECT_TRUE(std::filesystem::is_empty(inOldFolder.input.targetDir));

  server.release();
  Download finished(segmented(server.url()));
  ASSERT_EQ(finished.run(), DownloadState::Completed);
  EXPECT_EQ(finished.downloader.stopDownload(), Result::Done);
  EXPECT_TRUE(readFile(finished.path()) == bytes);
}

TEST(Lifecycle, StopEndsABackOffOfAnHourOrOfLongerThanTheClockCounts) {
  const auto backOffs = [] {
    const std::string log = downloadLogText();
    std::size_t count = 0;
    for (auto at = log.find("Retry Val-"); at != std::string::npos;
         at = log.find("Retry Val-", at + 1)) {
      ++count;
    }
    return count;
  };
  // Ten billion seconds are 10^19 nanoseconds, more than the 9.2 * 10^18 that a signed 64-bit
  // count can hold.
  for (const std::uint64_t seconds : {3600ULL, 10'000'000'000ULL}) {
    SCOPED_TRACE(seconds);
    const ScriptedServer server(
        always({.status = 503, .fields = {{"Retry-After", std::to_string(seconds)}}}));
    DownloadInputParams input = singleStream(server.url());
    input.preferences.maxRetryAfter = seconds;
    Download download(input);
    // The log may still hold lines of an earlier wait, so only a rise in the count shows that this
    // download has begun to wait.
    const std::size_t earlier = backOffs();
    download.start(/*speed=*/1);
    ASSERT_TRUE(eventually([&] { return backOffs() > earlier; }));
    // A wait cut short brings the next request within a tenth of this.
    platform::Clock::sleepFor(1s);

    EXPECT_EQ(download.downloader.stopDownload(), Result::Done);
    EXPECT_EQ(server.requests().size(), 1);
  }
}

TEST(Lifecycle, CloseEndsAStartThatWaitsForASilentServer) {
  for (const std::size_t answered : {0, 1}) {
    const ScriptedServer server([&](const Request& request) {
      // Requests count from 0. With answered at 0 the first one hangs; at 1 the first is answered
      // and the second hangs.
      const bool answers = static_cast<std::size_t>(request.number) < answered;
      return answers ? Reply::file(request, "asset") : Reply::stall();
    });
    Download download(segmented(server.url()));
    // The start blocks on the silent server, so it runs on a thread of its own and the close comes
    // from this one.
    auto started = std::async(std::launch::async, [&] { return download.start(/*speed=*/1); });
    ASSERT_TRUE(eventually([&] { return server.requests().size() > answered; }));

    EXPECT_EQ(download.downloader.close(), Result::Done);
    EXPECT_EQ(started.get(), Result::Failure);
    EXPECT_THAT(download.names(), IsEmpty());
  }
}

TEST(Lifecycle, CloseEndsTheCheckForAChangedFileAndKeepsWhatIsWritten) {
  std::atomic<int> heads = 0;
  const ScriptedServer server([&](const Request& request) {
    // The first HEAD belongs to the probing and is answered. After the 403 for a segment a second
    // HEAD follows, which hangs and so holds the check open for the close.
    if (request.method == "HEAD" && ++heads > 1) return Reply::stall();
    return isProbe(request) ? Reply::file(request, "asset") : Reply{.status = 403};
  });
  Download download(segmented(server.url()));
  download.start(/*speed=*/1);
  ASSERT_TRUE(eventually([&] { return heads == 2; }));

  download.downloader.close();
  EXPECT_THAT(download.names(), ElementsAre(kTempName, kMetaName));
}

/// Stops and closes a download from two threads after `delay`, while a third watches it.
void disturb(const DownloadInputParams& input, const std::string& bytes,
             std::chrono::microseconds delay) {
  Download download(input);
  // Written by the watcher alone and read after the block has joined it, so it needs no lock.
  bool completed = false;
  {
    const std::jthread watcher([&](const std::stop_token& stop) {
      for (; !stop.stop_requested(); std::this_thread::sleep_for(100us)) {
        completed |= download.status().state == DownloadState::Completed;
        download.error();
        download.downloader.setPreference(input.preferences);
      }
    });
    const std::jthread closer([&] {
      std::this_thread::sleep_for(delay);
      download.downloader.close();
    });
    const std::jthread stopper([&] {
      std::this_thread::sleep_for(delay);
      download.downloader.stopDownload();
    });
    // The result is not checked, because the stop or the close may come before, during or after
    // the start.
    download.downloader.startDownload();
  }
  // How far the download came is open, but a file under its final name must be complete.
  if (completed || std::filesystem::exists(download.path())) {
    EXPECT_TRUE(readFile(download.path()) == bytes);
  }
}

TEST(Lifecycle, StopAndCloseAreSafeAtAnyMomentAndLeaveNothingRunning) {
  Nginx nginx = trustedNginx({.gzip = true, .directives = "location /broken { return 500; }"});
  const std::string bytes = randomBytes(8 * kSmallSegment);
  const std::string url = nginx.serve("asset", bytes);
  const Port closedPort;
  Download(singleStream(url)).run();  // opens what stays open for the process
  const auto before = resources();

  // The steps widen with the delay: 0, 500, 1100, 1820 microseconds and so on, up to 150
  // milliseconds, so early moments are tried most densely.
  for (auto delay = 0us; delay < 150ms; delay += 500us + delay / 5) {
    disturb(segmented(url), bytes, delay);
    disturb(singleStream(url), bytes, delay);
    disturb(singleStream(nginx.url("broken")), bytes, delay);
    disturb(singleStream("http://" + closedPort.address()), bytes, delay);
  }

  // Threads and descriptors may take a moment to go, so the counts are polled. Fewer than before
  // is fine as well.
  EXPECT_TRUE(eventually([&] {
    const auto [threads, descriptors] = resources();
    return threads <= before.first && descriptors <= before.second;
  }));
}

}  // namespace
