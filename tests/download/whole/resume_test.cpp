/*
 * Interrupts downloads by killing their process or closing them, then checks which bytes the next
 * run fetches and that the finished file is right. Progress survives in two files of the target
 * folder, the temporary file with the data and the meta file with a byte count per segment. A
 * second download with the same input reads both. The tests tell its requests from earlier ones by
 * a header field, and some change the files, the input or the server between the two runs.
 */
#include <csignal>
#include <functional>

#include "download/library/files/zubd_file_manager.h"
#include "download/library/manager/file_download_manager.h"
#include "download/whole/download.h"

using namespace support;
using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

namespace {

/// Kills the process in the middle of its work, when so many segments are written.
struct Killer final : DownloadListener {
  // The count has to be at least 1: the event that brings it to exactly 0 kills, so with 5 the
  // fifth written segment does it, while a start at 0 would go to -1 and never fire.
  explicit Killer(int segments) : segmentsLeft(segments) {}

  int onDownloadEvent(DownloadEvent /*event*/, const void* /*data*/,
                      std::uint64_t /*size*/) override {
    // SIGKILL cannot be caught, so no destructor, close or flush runs, and the next run finds just
    // what had reached the files.
    return --segmentsLeft == 0 ? std::raise(SIGKILL) : 0;
  }

  int segmentsLeft;
};

// Runs in the child process of ASSERT_EXIT. Waiting for the end keeps that process alive until the
// listener kills it; if the download ended first, the function would return and the death test
// would fail.
void downloadUntilKilled(const DownloadInputParams& input, int segments) {
  Killer killer(segments);
  FileDownloadManager manager({{DownloadEvent::SegmentWritten, {&killer}}});
  manager.init(input);
  manager.start();
  awaitEnd(manager);
}

TEST(Resume, FetchesOnlyWhatAKilledProcessHadNotWritten) {
  constexpr int kSegments = 12;
  Nginx nginx = trustedNginx({.bytesPerSecond = 8 * kLargeSegment});
  // One byte less than twelve full segments, so the last segment is short.
  const std::string bytes = randomBytes(kSegments * kLargeSegment - 1);
  const std::string url = nginx.serve("asset", bytes);

  // With 12 the kill comes when every segment is written but the file is not yet finished, so the
  // resumed run has nothing left to fetch.
  for (const int written : {5, kSegments}) {
    SCOPED_TRACE(written);
    DownloadInputParams input = segmented(url, kLargeSegment);
    // Set by hand, before the child process starts, because downloadUntilKilled drives the manager
    // directly and not through Download::start, which takes a speed.
    platform::Clock::setSpeed(1);
    ASSERT_EXIT(downloadUntilKilled(input, written), testing::KilledBySignal(SIGKILL), "");
    ASSERT_THAT(namesIn(input.targetDir), ElementsAre(kTempName, kMetaName));

    const std::string mark = "resumed after " + std::to_string(written);
    // The mark differs in each round, so the sum below leaves out the killed process and the round
    // before.
    input.preferences.extraHeaders = {{"Authorization", mark}};
    Download download(input);
    download.run();
    EXPECT_TRUE(download.delivered(bytes));
    EXPECT_EQ(download.status().bytesDownloaded, bytes.size());

    std::uint64_t sent = 0;
    for (const auto& request : nginx.requests()) {
      if (request.authorization == mark) sent += request.bodyBytesSent;
    }
    // After 5 written segments this allows 7 * 327680 + 2 = 2293762 bytes, and after 12 only the 2
    // bytes of the probe.
    EXPECT_LE(sent, (kSegments - written) * kLargeSegment + /*probe=*/2);
  }
}

// Such a download needs no thread, but the downloader's next file does.
TEST(Resume, LeavesAThreadForTheNextFileWhenNothingWasLeftToFetch) {
  constexpr int kSegments = 4;
  Nginx nginx = trustedNginx();
  const std::string bytes = randomBytes(kSegments * kLargeSegment);
  const std::string url = nginx.serve("asset", bytes);
  const DownloadInputParams input = segmented(url, kLargeSegment);
  platform::Clock::setSpeed(1);
  ASSERT_EXIT(downloadUntilKilled(input, kSegments), testing::KilledBySignal(SIGKILL), "");

  Download resumed(input);
  resumed.run();
  EXPECT_TRUE(resumed.delivered(bytes));
  // The downloader has to be closed before it can be given another input. The same object is used
  // again on purpose, so that whatever the resumed download left in it affects the next file.
  resumed.downloader.close();

  DownloadInputParams next = segmented(url, kLargeSegment);
  next.preferences.maxThreads = 0;  // the downloader's own
  ASSERT_EQ(resumed.downloader.init(next), DownloadResult::Done);
  ASSERT_EQ(resumed.downloader.startDownload(), DownloadResult::Done);
  EXPECT_EQ(awaitEnd(resumed.downloader), DownloadState::Completed);
  EXPECT_EQ(readFile(next.targetDir + "/file"), bytes);
}

/// A download of three segments that was closed with the first complete, a chunk of the second
/// written, and nothing of the third.
class Interrupted {
 public:
  // The order matters: closing before the release keeps the held-back bytes from being recorded,
  // and the release lets the next run's replies through. EXPECT is used because the ASSERT macros
  // cannot return from a constructor.
  Interrupted() {
    Download download(input);
    download.start();
    EXPECT_TRUE(eventually([&] { return record(0) == kLargeSegment && record(1) == kFirstChunk; }));
    download.downloader.close();
    server.release();
    // Requests that the closed download sent may arrive late; they lack this field.
    input.preferences.extraHeaders = {{"Resumed", "yes"}};
  }

  std::string path(const char* name) const { return input.targetDir + "/" + name; }

  // Takes any count without checking it against the segment, so that a test can store an
  // impossible one.
  void setRecord(std::uint64_t segment, std::uint64_t count) const {
    ZUBDFileManager meta;
    EXPECT_TRUE(meta.init(path(kMetaName)) && meta.writeSegmentProgress(segment, count));
  }

  /// Runs the download again, and gives the first byte of each range that it asked for.
  std::vector<std::uint64_t> resume() {
    Download download(input);
    download.run();
    EXPECT_TRUE(download.delivered(bytes));
    std::vector<std::uint64_t> starts;
    // Ranges are listed in order of arrival, which depends on the threads, so callers compare them
    // without order.
    for (const Request& request : server.requests()) {
      if (request.fields.find("Resumed") && !isProbe(request)) {
        starts.push_back(request.range()->first);
      }
    }
    return starts;
  }

  // The members are initialised in this order, and input needs the URL of the running server. The
  // size makes the third segment 327580 bytes long, 100 fewer than the others.
  const std::string bytes = randomBytes(3 * kLargeSegment - 100);
  // Read anew for each request, so a change between the runs makes the same URL answer with
  // another ETag.
  std::atomic<const char*> tag = "\"one\"";
  ScriptedServer server{[this](const Request& request) {
    Reply reply = Reply::file(request, bytes, tag.load());
    if (isProbe(request) || request.range()->first == 0) return reply;
    // A stallAt of 0 sends the head and no body. The resumed range starts at kLargeSegment +
    // kFirstChunk and gets 0 as well, so it can only complete once the server has been released.
    reply.stallAt = request.range()->first == kLargeSegment ? kFirstChunk : 0;
    return reply;
  }};
  DownloadInputParams input = segmented(server.url("asset"), kLargeSegment);

 private:
  // Gives 0 when the meta file or the record cannot be read, so the constructor can poll before
  // the file exists.
  std::uint64_t record(std::uint64_t segment) const {
    ZUBDFileManager meta;
    std::uint64_t count = 0;
    return meta.init(path(kMetaName)) && meta.readSegmentProgress(segment, count) ? count : 0;
  }
};

TEST(Resume, TrustsOnlyRecordsThatFitTheDownloadAndItsFile) {
  constexpr std::uint64_t kSecond = kLargeSegment;
  constexpr std::uint64_t kThird = 2 * kLargeSegment;
  // What a resumed run asks for when the records hold: the remainder of the second segment and the
  // whole third.
  const std::vector<std::uint64_t> rest{kSecond + kFirstChunk, kThird};
  const std::vector<std::uint64_t> afresh{0, kSecond, kThird};
  const struct {
    const char* change;
    std::function<void(Interrupted&)> apply;
    // A bad record costs only its own segment, as 327681 in the second still leaves the first
    // alone. A record of 327680 for the third exceeds its 327580 bytes, and that segment starts at
    // its beginning either way. With the segment size doubled to 655360 there are only two
    // segments, at 0 and 655360.
    std::vector<std::uint64_t> starts;
  } rows[] = {
      {"none", [](auto&) {}, rest},
      {"record beyond its segment",
       [](auto& it) { it.setRecord(1, kLargeSegment + 1); },
       {kSecond, kThird}},
      {"record beyond the short segment", [](auto& it) { it.setRecord(2, kLargeSegment); }, rest},
      {"shorter temporary file",
       [](auto& it) { std::filesystem::resize_file(it.path(kTempName), 100); }, afresh},
      {"longer temporary file",
       [](auto& it) { std::filesystem::resize_file(it.path(kTempName), 4 * kLargeSegment); },
       afresh},
      {"no temporary file", [](auto& it) { std::filesystem::remove(it.path(kTempName)); }, afresh},
      {"damaged meta file", [](auto& it) { writeFile(it.path(kMetaName), "Velor"); }, afresh},
      {"tag", [](auto& it) { it.tag = "\"two\""; }, afresh},
      {"URL", [](auto& it) { it.input.serverfullpath += "2"; }, afresh},
      {"segment size", [](auto& it) { it.input.preferences.segmentSize *= 2; }, {0, kThird}},
      {"not resumable", [](auto& it) { it.input.resumable = false; }, afresh},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.change);
    // Each row needs a new interrupted download, because resume() completes the one it is given.
    Interrupted download;
    row.apply(download);
    EXPECT_THAT(download.resume(), UnorderedElementsAreArray(row.starts));
  }
}

TEST(Resume, BuildsOnNoByteOfAnAnswerThatWasRefusedInTheEnd) {
  const std::string bytes = randomBytes(2 * kLargeSegment);
  std::atomic<bool> broken = true;
  ScriptedServer server([&](const Request& request) {
    Reply reply = Reply::file(request, bytes);
    // The first segment is served properly throughout; only the second gets the false answer.
    if (!broken || isProbe(request) || request.range()->first == 0) return reply;
    // The whole file, under the head of its second half.
    return Reply{.status = 206,
                 .fields = reply.fields,
                 .body = bytes,
                 .framing = Reply::Framing::Chunked,
                 .stallAt = kFirstChunk};
  });
  const DownloadInputParams input = segmented(server.url(), kLargeSegment);
  Download refused(input);
  refused.start();
  ASSERT_TRUE(eventually([&] { return refused.status().bytesDownloaded > 0; }));
  server.release();
  // Once released, the body runs past the end of the requested range, which fails the download.
  // Chunked framing names no length, so the excess cannot be seen from the head.
  ASSERT_EQ(refused.finish(), DownloadState::Failed);

  broken = false;
  // Same input, so it finds the files of the refused run. The refused body began with the first
  // bytes of the file, and any of them kept in the second half would spoil the result.
  Download resumed(input);
  resumed.run();
  EXPECT_TRUE(resumed.delivered(bytes));
}

TEST(Resume, ForgetsRecordsWhoseFileAnotherDownloadHasUsed) {
  Interrupted download;
  // The same length but other content, so the size of the temporary file does not betray the
  // change.
  const std::string otherBytes = randomBytes(download.bytes.size(), 2);
  const ScriptedServer otherServer([&](const Request& request) {
    return isProbe(request) || request.range()->first == 0 ? Reply::file(request, otherBytes)
                                                           : Reply::stall();
  });
  // The copy keeps the target folder, so both downloads work on the same temporary file. Its
  // requests go to the other server and are not counted by resume().
  DownloadInputParams otherInput = download.input;
  otherInput.serverfullpath = otherServer.url();
  otherInput.resumable = false;
  Download other(otherInput);
  other.start();
  ASSERT_TRUE(eventually([&] { return other.status().bytesDownloaded > 0; }));
  other.downloader.close();

  // Three ranges mean that every segment was fetched again; resume() also checks the content.
  EXPECT_EQ(download.resume().size(), 3);
}

}  // namespace
