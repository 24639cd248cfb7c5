#include <functional>
#include <limits>
#include <set>
#include <string_view>

#include "download/download_log.h"
#include "download/whole/download.h"
#include "support/peers/squid.h"

using namespace std::chrono_literals;
using namespace support;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

const std::string kTag = "\"one\"";
constexpr std::uint64_t kMiB = 0x100000;
constexpr std::string_view kCancelLine = "Canceling the job for thread";

/// A sound server, except that `answer` replies to what is asked of the second segment.
ScriptedServer::Script withSecondSegment(const std::string& bytes, std::uint64_t segmentSize,
                                         std::function<Reply(ByteRange asked)> answer) {
  return [=](const Request& request) {
    const bool second = !isProbe(request) && request.range()->first / segmentSize == 1;
    return second ? answer(*request.range()) : Reply::file(request, bytes, kTag);
  };
}

std::size_t countOf(std::string_view line, std::string_view text) {
  std::size_t count = 0;
  for (auto at = text.find(line); at != std::string_view::npos; at = text.find(line, at + 1)) {
    ++count;
  }
  return count;
}

Reply withField(Reply reply, const std::string& name, const std::string& value) {
  std::erase_if(reply.fields, [&](const auto& field) { return field.name == name; });
  if (!value.empty()) reply.fields.push_back({name, value});
  return reply;
}

/// A segmented download on just so many threads, whatever its throughput.
DownloadInputParams onThreads(const std::string& url, std::uint64_t segmentSize,
                              std::uint64_t threads) {
  DownloadInputParams input = segmented(url, segmentSize);
  input.preferences.maxThreads = threads;
  input.adaptiveThreads = false;
  return input;
}

/// A range that falls silent: its head and then nothing, or nothing at all.
Reply silentRange(const Request& request, const std::string& bytes, bool sendsHead) {
  if (!sendsHead) return Reply::stall();
  Reply reply = Reply::file(request, bytes);
  reply.stallAt = 0;
  return reply;
}

TEST(Segments, MakeUpTheFileWhateverItsSize) {
  Nginx nginx = trustedNginx();
  const struct {
    std::uint64_t size;
    std::uint64_t segmentSize;
  } rows[] = {
      {0, kSmallSegment},
      {1, kSmallSegment},
      {3 * kSmallSegment, kSmallSegment},
      {3 * kSmallSegment + 1, kSmallSegment},
      {20 * kSmallSegment - 1, kSmallSegment},
      {5 * kLargeSegment + 5, kLargeSegment},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    const std::string bytes = randomBytes(row.size);
    Download download(segmented(nginx.serve("asset", bytes), row.segmentSize));
    download.run();
    EXPECT_TRUE(download.delivered(bytes));
    EXPECT_EQ(download.status().bytesDownloaded, row.size);
  }
}

TEST(Segments, AreEachAskedForOnceAfterTheProbes) {
  const std::string bytes = randomBytes(2 * kSmallSegment + 1);
  const ScriptedServer server([&](const Request& request) { return Reply::file(request, bytes); });
  Download download(segmented(server.url()));
  download.run();

  std::vector<std::string> asked;
  for (const Request& request : server.requests()) {
    asked.push_back(request.fields.find("Range").value_or(request.method));
  }
  EXPECT_THAT(asked, testing::UnorderedElementsAre("HEAD", "bytes=131071-131072", "bytes=0-65535",
                                                   "bytes=65536-131071", "bytes=131072-131072"));
}

TEST(Segments, ShareTheConnectionsOfTheirThreads) {
  constexpr std::size_t kSegments = 40;
  Nginx nginx = trustedNginx();
  Download download(segmented(nginx.serve("asset", randomBytes(kSegments * kSmallSegment))));
  ASSERT_EQ(download.run(), DownloadState::Completed);
  ASSERT_TRUE(eventually([&] { return nginx.requests().size() > kSegments; }));

  std::set<int> connections;
  for (const auto& request : nginx.requests()) connections.insert(request.connection);
  EXPECT_LT(connections.size(), kSegments / 2);
}

TEST(Segments, PassAProxyThatWantsAuthentication) {
  Nginx nginx = trustedNginx();
  const Squid squid(scratchPath("squid"), Squid::Authentication::Ntlm);
  setEnvironment("https_proxy", squid.url());
  const std::string bytes = randomBytes(9 * kSmallSegment);
  DownloadInputParams input = segmented(nginx.serve("asset", bytes));

  Download anonymous(input);
  EXPECT_EQ(anonymous.start(), DownloadResult::Failure);
  EXPECT_EQ(anonymous.error().errorCode, DownloadError::ProxyAuthentication);

  input.preferences.proxyUser = std::string(Squid::kDomain) + "\\" + Squid::kUser;
  input.preferences.proxyPassword = Squid::kPassword;
  Download known(input);
  known.run();
  EXPECT_TRUE(known.delivered(bytes));
}

TEST(Segments, OfferAPasswordThatTheProxyRefusedOnlyOnce) {
  // The proxy lets the probes pass, so that every thread meets its challenge.
  const std::string bytes = randomBytes(24 * kSmallSegment);
  const ScriptedServer proxy([&](const Request& request) {
    if (isProbe(request) && !request.fields.find("Proxy-Authorization")) {
      return Reply::file(request, bytes);
    }
    return Reply{.status = 407, .fields = {{"Proxy-Authenticate", "Basic realm=\"proxy\""}}};
  });
  setEnvironment("http_proxy", proxy.url());
  DownloadInputParams input = onThreads("http://asset.test/asset", kSmallSegment, 12);
  input.preferences.proxyUser = "mallory";
  input.preferences.proxyPassword = "guess";
  Download download(input);
  EXPECT_EQ(download.run(), DownloadState::Paused);
  EXPECT_EQ(download.error().errorCode, DownloadError::ProxyAuthentication);

  const auto offers = [&] {
    return std::ranges::count_if(proxy.requests(), [](const Request& request) {
      return request.fields.find("Proxy-Authorization").has_value();
    });
  };
  EXPECT_EQ(offers(), 1);

  // A new password, given at the next init, is offered once in its turn.
  input.preferences.proxyPassword = "another guess";
  EXPECT_EQ(download.downloader.close(), DownloadResult::Done);
  ASSERT_EQ(download.downloader.init(input), DownloadResult::Done);
  EXPECT_EQ(download.run(), DownloadState::Paused);
  EXPECT_EQ(offers(), 2);
}

TEST(Segments, BringJustThePartThatWasAskedFor) {
  Nginx nginx = trustedNginx();
  const std::string bytes = randomBytes(200'000);
  const std::string url = nginx.serve("asset", bytes);
  const std::pair<std::uint64_t, std::uint64_t> parts[] = {
      {0, 1}, {199'999, 1}, {10, 0}, {1000, 150'000}, {0, 200'000}};
  for (const auto& [start, length] : parts) {
    SCOPED_TRACE(std::to_string(start) + "+" + std::to_string(length));
    DownloadInputParams input = segmented(url);
    input.preferences.startAddress = start;
    input.preferences.bytesToDownload = length;
    Download download(input);
    download.run();
    EXPECT_TRUE(download.delivered(bytes.substr(start, length == 0 ? bytes.npos : length)));
  }
}

TEST(Segments, RefuseAPartThatCannotBeHad) {
  Nginx nginx = trustedNginx();
  const std::string url = nginx.serve("asset", randomBytes(100));
  const struct {
    DownloadPreferences preferences;
    DownloadError error;
  } rows[] = {
      {{.startAddress = 100}, DownloadError::InvalidInput},
      {{.startAddress = 10, .bytesToDownload = 91}, DownloadError::InvalidInput},
      {{.startAddress = 10, .bytesToDownload = std::numeric_limits<std::uint64_t>::max()},
       DownloadError::InvalidInput},
      {{.startAddress = 10, .singleStream = true}, DownloadError::FilePartNotSupported},
  };
  for (const auto& row : rows) {
    DownloadInputParams input = segmented(url);
    input.preferences = row.preferences;
    Download download(input);
    EXPECT_EQ(download.start(), DownloadResult::Failure);
    EXPECT_EQ(download.error().errorCode, row.error);
    EXPECT_THAT(download.names(), IsEmpty());
  }
}

TEST(Segments, DoNotStartWhenTheSizeCannotBeLearnt) {
  const struct {
    int status;
    std::size_t attempts;
    DownloadError error;
    Verdict verdict;
  } rows[] = {
      {404, 1, DownloadError::NotFound, Verdict::Fatal},
      {503, 5, DownloadError::Http, Verdict::Pause},
  };
  for (const auto& row : rows) {
    const ScriptedServer server(always({.status = row.status}));
    Download download(segmented(server.url()));
    EXPECT_EQ(download.start(), DownloadResult::Failure);
    EXPECT_EQ(download.error().errorCode, row.error);
    EXPECT_EQ(download.error().verdict, row.verdict);
    EXPECT_EQ(server.requests().size(), row.attempts);
  }
}

TEST(Segments, FailTheDownloadWhenOtherBytesAreSent) {
  const std::string bytes = randomBytes(3 * kSmallSegment);
  const ByteRange range{kSmallSegment, 2 * kSmallSegment - 1};
  const Reply sound = Reply::part(range, bytes, kTag);
  Reply overlong = sound;
  overlong.body += 'x';
  const std::pair<const char*, Reply> rows[] = {
      {"the whole file", {.body = bytes}},
      {"as many bytes with 200", {.fields = sound.fields, .body = sound.body}},
      {"an earlier range", Reply::part({range.first - 1, range.last - 1}, bytes, kTag)},
      {"a later start", Reply::part({range.first + 1, range.last}, bytes, kTag)},
      {"a longer range", Reply::part({range.first, range.last + 1}, bytes, kTag)},
      {"more than it says", overlong},
      {"no range", withField(sound, "Content-Range", "")},
      {"a file of another size", Reply::part(range, bytes + "x", kTag)},
      {"another tag", withField(sound, "ETag", "\"two\"")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    const ScriptedServer server(
        withSecondSegment(bytes, kSmallSegment, [&](ByteRange) { return row.second; }));
    Download download(segmented(server.url()));
    EXPECT_EQ(download.run(), DownloadState::Failed);
    EXPECT_EQ(download.error().errorCode, DownloadError::Http);
    EXPECT_THAT(download.names(), ElementsAre(kTempName, kMetaName));
  }
}

TEST(Segments, AreFetchedAgainWhenTheyFallShortButNotForEver) {
  const std::string bytes = randomBytes(2 * kLargeSegment);
  const ByteRange range{kLargeSegment, 2 * kLargeSegment - 1};
  const Reply sound = withField(Reply::part(range, bytes), "Content-Range",
                                "bytes 327680-655359/*");  // and without a tag
  Reply dropped = sound;
  dropped.cutAt = kFirstChunk + 1000;
  Reply shortBody = sound;
  shortBody.body.pop_back();
  const std::pair<const char*, Reply> rows[] = {
      {"a drop", dropped},
      {"less than it says", shortBody},
      {"a shorter range", Reply::part({range.first, range.last - 1}, bytes, kTag)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    const ScriptedServer once(withSecondSegment(
        bytes, kLargeSegment,
        [&, count = 0](ByteRange) mutable { return count++ == 0 ? row.second : sound; }));
    Download recovering(segmented(once.url(), kLargeSegment));
    recovering.run();
    EXPECT_TRUE(recovering.delivered(bytes));

    const ScriptedServer each(
        withSecondSegment(bytes, kLargeSegment, [&](ByteRange) { return row.second; }));
    Download hopeless(segmented(each.url(), kLargeSegment));
    EXPECT_EQ(hopeless.run(), DownloadState::Paused);
    EXPECT_EQ(hopeless.error().errorCode, DownloadError::Connection);
  }
}

TEST(Segments, AreDeletedWhenTheFileChangesOnTheServer) {
  const std::string before = randomBytes(4 * kSmallSegment, 1);
  const std::string after = randomBytes(4 * kSmallSegment, 2);
  const ScriptedServer server([&](const Request& request) {
    return request.number < 4 ? Reply::file(request, before, kTag)
                              : Reply::file(request, after, "\"two\"");
  });
  Download download(segmented(server.url()));

  EXPECT_EQ(download.run(), DownloadState::Failed);
  EXPECT_EQ(download.error().errorCode, DownloadError::FileChanged);
  EXPECT_EQ(download.error().verdict, Verdict::FileChanged);
  EXPECT_FALSE(std::filesystem::exists(download.input.targetDir));
}

TEST(Segments, ContinueOnANewConnectionWhenTheirsIsDead) {
  const std::string bytes = randomBytes(2 * kSmallSegment);
  for (const bool lengthTwice : {false, true}) {
    SCOPED_TRACE(lengthTwice ? "the length named twice" : "the length named once");
    const ScriptedServer server(withSecondSegment(bytes, kSmallSegment, [&](ByteRange asked) {
      Reply reply = Reply::part(asked, bytes, kTag);
      if (lengthTwice) {
        const std::string length = std::to_string(reply.body.size());
        reply = withField(reply, "Content-Length", length);
        reply.fields.push_back({"Content-Length", length});
      }
      if (asked.first == kSmallSegment) reply.stallAt = 1000;
      return reply;
    }));
    Download download(segmented(server.url()));
    download.start(/*speed=*/100);

    EXPECT_TRUE(download.delivered(bytes));
    EXPECT_THAT(downloadLogText(), HasSubstr(kCancelLine));
    // The bytes before the silence are kept, once the length has promised the rest.
    EXPECT_TRUE(std::ranges::any_of(server.requests(), [](const Request& request) {
      return request.range() == ByteRange{kSmallSegment + 1000, 2 * kSmallSegment - 1};
    }));
  }
}

// A segment that is being read holds its whole buffer, and its response may hold as much again.
TEST(Segments, AreReadAtOnceOnlyAsManyAsFitIn24MiB) {
  const struct {
    std::uint64_t segmentSize;
    std::uint64_t threads;
    std::ptrdiff_t readAtOnce;
  } rows[] = {{2 * kMiB, 15, 12}, {4 * kMiB, 12, 6}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.segmentSize);
    const std::string bytes = randomBytes(row.threads * row.segmentSize);
    ScriptedServer server([&](const Request& request) {
      return isProbe(request) ? Reply::file(request, bytes) : silentRange(request, bytes, true);
    });
    Download download(onThreads(server.url(), row.segmentSize, row.threads));
    download.start();

    const auto ranges = [&] {
      return std::ranges::count_if(server.requests(),
                                   [](const Request& request) { return !isProbe(request); });
    };
    ASSERT_TRUE(eventually([&] { return ranges() >= row.readAtOnce; }));
    platform::Clock::sleepFor(1s);  // the time for a hundred tries for room
    EXPECT_EQ(ranges(), row.readAtOnce);

    server.release();
    EXPECT_TRUE(download.delivered(bytes));
  }
}

// Six of the twelve segments are read at once, each for longer than a silence that ends a
// connection, and the others wait for room meanwhile.
TEST(Segments, AreNotCancelledWhileTheyWaitForRoom) {
  constexpr std::uint64_t kSegment = 4 * kMiB;
  Nginx nginx = trustedNginx({.bytesPerSecond = kMiB});
  const std::string bytes = randomBytes(12 * kSegment);
  Download download(onThreads(nginx.serve("asset", bytes), kSegment, 12));
  download.start(/*speed=*/50);

  EXPECT_TRUE(download.delivered(bytes));
  EXPECT_EQ(countOf(kCancelLine, downloadLogText()), 0U);
}

TEST(Segments, PauseAfterTooManyDeadConnections) {
  // In the larger segments fewer can be read at once than there are threads, and the others wait
  // for room meanwhile.
  const struct {
    const char* name;
    std::uint64_t segmentSize;
    std::uint64_t threads;
    bool sendsHead;
    bool servesEverySecond = false;  // and the others fall silent each time they are asked
  } rows[] = {
      {"silence", kSmallSegment, 15, false},
      {"a head, then silence, in the largest segments", 4 * kMiB, 12, true},
      {"a head, then silence, in the default segments", 2 * kMiB, 15, true},
      {"every second range served, the others silent for ever", kSmallSegment, 12, true, true},
  };
  std::size_t earlierCancels = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string bytes(row.threads * row.segmentSize, 'x');
    const ScriptedServer server([&](const Request& request) {
      if (isProbe(request)) return Reply::file(request, bytes);
      if (row.servesEverySecond && request.range()->first / row.segmentSize % 2 == 1) {
        return Reply::file(request, bytes);
      }
      return silentRange(request, bytes, row.sendsHead);
    });
    Download download(onThreads(server.url(), row.segmentSize, row.threads));
    download.start(/*speed=*/200);

    const auto cancels = [&] { return countOf(kCancelLine, downloadLogText()) - earlierCancels; };
    // 101 cancels without data in between pause the download, and one check cancels no more than
    // one job of each thread.
    const std::size_t mostCancels = 100 + row.threads;

    ASSERT_TRUE(eventually([&] {
      return download.status().state != DownloadState::Running || cancels() > mostCancels;
    }));
    EXPECT_EQ(download.status().state, DownloadState::Paused) << cancels() << " idle cancels";
    EXPECT_LE(cancels(), mostCancels);
    EXPECT_EQ(download.error().errorCode, DownloadError::Connection);
    EXPECT_THAT(download.error().message, HasSubstr("Dead connections maximum limit reached."));
    earlierCancels += cancels();
  }
}

/// A server that leaves the first request of some segments silent, and serves the rest.
struct SilentOnce {
  const char* name;
  std::uint64_t segmentSize;
  std::uint64_t threads;
  std::uint64_t segments;
  std::uint64_t silentInFour;  // of each four segments, the first so many
  bool sendsHead;

  friend void PrintTo(const SilentOnce& row, std::ostream* out) { *out << row.name; }
};

class SegmentsSilentOnce : public testing::TestWithParam<SilentOnce> {};

// Every silent range is cancelled and asked for again, and then served. Whole segments arrive
// between the cancels, read between two checks or while one runs, so no run of dead connections
// without data in between grows long.
TEST_P(SegmentsSilentOnce, CompleteTheDownload) {
  const SilentOnce& row = GetParam();
  const std::string bytes = randomBytes(row.segments * row.segmentSize);
  std::set<std::uint64_t> asked;  // the segments whose first request has come
  const ScriptedServer server([&](const Request& request) {
    if (isProbe(request)) return Reply::file(request, bytes);
    const std::uint64_t segment = request.range()->first / row.segmentSize;
    if (segment % 4 >= row.silentInFour || !asked.insert(segment).second) {
      return Reply::file(request, bytes);
    }
    return silentRange(request, bytes, row.sendsHead);
  });
  Download download(onThreads(server.url(), row.segmentSize, row.threads));
  // At this speed a segment is read whole between two checks, as from a fast server, and the
  // check must count it all the same.
  download.start(/*speed=*/50);

  EXPECT_TRUE(download.delivered(bytes)) << download.error().message;
  // Each silent range was cancelled and asked for again.
  const auto ranges = std::ranges::count_if(
      server.requests(), [](const Request& request) { return !isProbe(request); });
  EXPECT_GE(ranges, row.segments + row.segments / 4 * row.silentInFour);
}

// Each row is a test of its own, so that each has its own time. Where most ranges are silent once,
// few whole segments come between the cancels, and a count that misses one soon runs past its
// limit.
INSTANTIATE_TEST_SUITE_P(
    , SegmentsSilentOnce,
    testing::Values(
        SilentOnce{"ThreeInFourInTheDefaultSegments", 2 * kMiB, 12, 160, 3, true},
        // Fewer can be read at once than there are threads, and the others wait for room.
        SilentOnce{"ThreeInFourInTheDefaultSegmentsWithMoreThreads", 2 * kMiB, 15, 160, 3, true},
        SilentOnce{"EverySecondWithoutAHeadInTheSmallestSegments", kSmallSegment, 12, 240, 2,
                   false},
        SilentOnce{"ThreeInFourInTheSmallestSegments", kSmallSegment, 15, 160, 3, true}),
    [](const testing::TestParamInfo<SilentOnce>& info) { return info.param.name; });

}  // namespace
