/*
 * Fetches files with one plain request instead of segments and checks the result, the reported
 * error and the files left behind. Scripted replies, nginx or Squid provide the answers, and most
 * tests run a Download to its end and then inspect its state, error and folder. A body arrives in
 * the temporary file first and becomes the final file in a finishing step, which unpacks it if it
 * is gzip-encoded; failures of that step have a state of their own. Tests with waits speed up
 * platform::Clock and measure by that same clock.
 */
#include <sys/resource.h>

#include <algorithm>
#include <csignal>

#include "download/library/manager/download_global_data.h"
#include "download/whole/download.h"
#include "platform/process.h"
#include "support/peers/squid.h"
#include "utility/scope_exit.h"

using namespace std::chrono_literals;
using namespace support;
using platform::Clock;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// What follows is appended after the complete gzip member and is not packed itself, so it can be a
// further member, padding or a broken end.
Reply packed(std::string_view bytes, const std::string& whatFollows = "") {
  return {.fields = {{"Content-Encoding", "gzip"}}, .body = gzipped(bytes) + whatFollows};
}

// Changes its own copy of the reply, so the argument can be used again uncut.
Reply cutAt(std::size_t count, Reply reply) {
  reply.cutAt = count;
  return reply;
}

/// Gives the replies in turn, and then the last one again and again.
ScriptedServer::Script inTurn(std::vector<Reply> replies) {
  // The list must not be empty, since size() - 1 would then wrap round and the index would run
  // past the end. With two replies, request 0 gets the first, and requests 1, 2 and later get the
  // second.
  return [replies = std::move(replies)](const Request& request) {
    return replies[std::min<std::size_t>(request.number, replies.size() - 1)];
  };
}

TEST(SingleStream, BringsTheFileWithOneRequestWhateverItsSize) {
  Nginx nginx = trustedNginx();
  // The sizes lie on both sides of one segment, 65535 to 65537 bytes, and reach far beyond it,
  // because none of them may lead to ranges or probes.
  const std::vector<std::uint64_t> sizes{
      0, 1, kSmallSegment - 1, kSmallSegment, kSmallSegment + 1, 37 * kSmallSegment};
  for (const std::uint64_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string bytes = randomBytes(size);
    Download download(singleStream(nginx.serve("asset", bytes)));
    ASSERT_EQ(download.start(), DownloadResult::Done);
    EXPECT_TRUE(download.delivered(bytes));
    EXPECT_EQ(download.status().bytesDownloaded, size);
  }
  // One logged request for each size rules out a HEAD or a second try. The check polls because
  // nginx logs a request only when it is finished with it.
  EXPECT_TRUE(eventually([&] { return nginx.requests().size() == sizes.size(); }));
}

TEST(SingleStream, AsksForGzipUnlessToldNotToAndUnpacksIt) {
  Nginx nginx = trustedNginx({.gzip = true});
  // The random part hardly shrinks and the run of x almost vanishes, so the packed body is a
  // little over a tenth of the 1,000,000 bytes.
  const std::string bytes = randomBytes(100'000) + std::string(900'000, 'x');
  for (const bool compress : {true, false}) {
    DownloadInputParams input = singleStream(nginx.serve("asset", bytes));
    input.preferences.addCompressionHeader = compress;
    Download download(input);
    download.run();
    EXPECT_TRUE(download.delivered(bytes));
    // bytesDownloaded counts the bytes as they came over the network, before unpacking, so it
    // falls below the file size only when gzip was asked for.
    EXPECT_EQ(download.status().bytesDownloaded < bytes.size(), compress);
  }
}

TEST(SingleStream, UnpacksALargeFileInLittleMemory) {
  constexpr long kSizeInKiB = 128L * 1024;
  std::string body;
  const std::string command = "head -c " + std::to_string(kSizeInKiB) + "K /dev/zero | gzip -1";
  // Packing in a child process keeps the 128 MiB of zeros out of this process, whose peak memory
  // is measured below.
  ASSERT_EQ(platform::runProgram("/bin/sh", {"-c", command}, &body), 0);
  const ScriptedServer server(always({.fields = {{"Content-Encoding", "gzip"}}, .body = body}));
  const auto peakKiB = [] {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // On Linux this is in KiB, and it is a high-water mark that does not fall when memory is
    // freed.
    return usage.ru_maxrss;
  };

  // Taken after the body and the server are set up, so that their memory is not charged to the
  // download.
  const long before = peakKiB();
  Download download(singleStream(server.url()));
  ASSERT_EQ(download.run(), DownloadState::Completed);

  EXPECT_EQ(std::filesystem::file_size(download.path()), kSizeInKiB * 1024);
  // Growth has to stay below 64 MiB for a file of 128 MiB, which holding the unpacked file in
  // memory would exceed.
  EXPECT_LT(peakKiB() - before, kSizeInKiB / 2);
}

TEST(SingleStream, HoldsExactlyTheLastResponse) {
  // The first body is cut at 327680 bytes and the last has 65553, so anything left of the first
  // would show behind the end of the last.
  const std::string first = randomBytes(6 * kSmallSegment, 1);
  const std::string last = randomBytes(kSmallSegment + 17, 2);
  const std::size_t cut = 5 * kSmallSegment;
  const std::string wholeRange = "bytes 0-65552/65553";
  const struct {
    const char* name;
    // Only the final reply counts. It may consist of several gzip members, one of them empty, or
    // be followed by zero bytes, and must still unpack to the same content.
    std::vector<Reply> replies;
  } rows[] = {
      {"shorter after a drop", {cutAt(cut, {.body = first}), {.body = last}}},
      {"plain after packed", {cutAt(cut, packed(first)), {.body = last}}},
      {"packed after plain", {cutAt(cut, {.body = first}), packed(last)}},
      {"after unfinished chunks",
       {cutAt(cut, {.body = first, .framing = Reply::Framing::Chunked}), {.body = last}}},
      {"after no answer at all", {Reply::drop(), {.body = last}}},
      {"encoding in other letters",
       {{.fields = {{"content-encoding", "GZip"}}, .body = gzipped(last)}}},
      {"packed in several members",
       {packed(last.substr(0, 100), gzipped("") + gzipped(last.substr(100)))}},
      {"packed and padded", {packed(last, std::string(512, '\0'))}},
      {"a part that is the whole",
       {{.status = 206, .fields = {{"Content-Range", wholeRange}}, .body = last}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ScriptedServer server(inTurn(row.replies));
    Download download(singleStream(server.url()));
    download.run();
    EXPECT_TRUE(download.delivered(last));
    // Compares with the body as sent, so the packed size for packed replies, and without the bytes
    // of the attempts that were dropped.
    EXPECT_EQ(download.status().bytesDownloaded, row.replies.back().body.size());
  }
}

TEST(SingleStream, StandsInForSegmentsWhenTheServerServesNoRanges) {
  const std::string bytes = randomBytes(3 * kSmallSegment);
  // What HEAD claims may be nothing, too little, the true 3 * 65536 = 196608 or too much. The GET
  // ignores ranges and sends the whole file, and that decides the result.
  for (const char* claimedSize : {"0", "100", "196608", "1000000"}) {
    SCOPED_TRACE(claimedSize);
    const ScriptedServer server([&](const Request& request) {
      if (request.method == "HEAD") return Reply{.fields = {{"Content-Length", claimedSize}}};
      return Reply{.body = bytes};
    });
    Download download(segmented(server.url()));
    download.run();
    EXPECT_TRUE(download.delivered(bytes));
  }
}

TEST(SingleStream, EndsWithoutAFileWhenTheAnswerIsNotTheFile) {
  using enum DownloadState;
  const std::string bytes = randomBytes(3 * kSmallSegment);
  const std::string unpackable = "The gzip-encoded response body could not be unpacked.";
  Reply truncated = packed(bytes);
  // A gzip member ends with a checksum and a length of four bytes each. Without the last four, all
  // the data can be unpacked and only the end of the trailer is missing.
  truncated.body.resize(truncated.body.size() - 4);
  const struct {
    const char* name;
    Reply reply;
    DownloadState state;
    DownloadError error;
    // The HTTP status when the status is the reason, -4 for a dropped connection, and 0 when the
    // body arrived but could not be unpacked.
    std::int64_t systemCode;
    std::string message;
  } rows[] = {
      {"accepted", {.status = 202, .body = "later"}, Failed, DownloadError::Http, 202, ""},
      {"no content", {.status = 204}, Failed, DownloadError::Http, 204, ""},
      {"a part", Reply::part({0, 99}, bytes), Failed, DownloadError::Http, 206, ""},
      {"not modified", {.status = 304}, Failed, DownloadError::Http, 304, ""},
      {"unauthorized", {.status = 401}, Failed, DownloadError::Unauthorized, 401, ""},
      {"not found", {.status = 404, .body = "no"}, Failed, DownloadError::NotFound, 404, ""},
      {"proxy", {.status = 407}, Paused, DownloadError::ProxyAuthentication, 407, ""},
      {"always cut", cutAt(100'000, {.body = bytes}), Paused, DownloadError::Connection, -4,
       "Connection Dropped"},
      {"not gzip",
       {.fields = {{"Content-Encoding", "gzip"}}, .body = bytes},
       FinishingFailed,
       DownloadError::Http,
       0,
       unpackable},
      {"truncated gzip", truncated, FinishingFailed, DownloadError::Http, 0, unpackable},
      {"truncated member", packed("one", truncated.body), FinishingFailed, DownloadError::Http, 0,
       unpackable},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Every retry meets the same answer, so the row that is always cut ends in a pause instead of
    // recovering.
    const ScriptedServer server(always(row.reply));
    Download download(singleStream(server.url()));
    EXPECT_EQ(download.run(), row.state);
    EXPECT_EQ(download.error().errorCode, row.error);
    EXPECT_EQ(download.error().systemCode, row.systemCode);
    EXPECT_EQ(download.error().message, row.message);
    // The temporary file may or may not remain, depending on the row, but a file under the final
    // name may not appear.
    EXPECT_THAT(download.names(), testing::IsSubsetOf({kTempName}));
  }
}

TEST(SingleStream, ReportsATemporaryFileThatCannotBeReadForUnpacking) {
  const std::pair<const char*, std::function<void(const std::string&)>> rows[] = {
      {"missing", [](const std::string& path) { std::filesystem::remove(path); }},
      {"a folder",
       [](const std::string& path) {
         // The file has to go first, as a folder cannot be created under a name that is in use.
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       }},
  };
  for (const auto& [name, spoil] : rows) {
    SCOPED_TRACE(name);
    // Nothing is requested from this address: the test calls DownloadGlobalData directly, without
    // a downloader.
    const DownloadInputParams input = singleStream("http://127.0.0.1:9/asset");
    DownloadGlobalData data;
    // These steps leave a finished temporary file as it is before unpacking, and only then is it
    // spoilt.
    ASSERT_TRUE(data.init(input) && data.initializeFileDownload() && data.finishOutputFile());
    spoil(input.targetDir + "/" + kTempName);

    EXPECT_FALSE(data.gunzipToFinal(""));
    const ErrorStruct error = data.getErrorInfo();
    EXPECT_EQ(error.errorCode, DownloadError::FileSystem);
    // The system's reason has to be reported too. On Linux a folder can be opened for reading, and
    // only the read itself fails.
    EXPECT_NE(error.systemCode, 0);
    EXPECT_FALSE(std::filesystem::exists(input.targetDir + "/file"));
  }
}

TEST(SingleStream, OffersAPasswordThatTheProxyRefusedOnlyOnce) {
  Nginx nginx = trustedNginx();
  DownloadInputParams input = singleStream(nginx.serve("asset", "bytes"));
  input.preferences.proxyUser = "mallory";
  input.preferences.proxyPassword = "guess";
  const std::pair<Squid::Authentication, const char*> schemes[] = {
      {Squid::Authentication::Basic, "Basic"},
      {Squid::Authentication::Digest, "Digest"},
      {Squid::Authentication::Ntlm, "NTLM"}};
  for (const auto& [scheme, name] : schemes) {
    SCOPED_TRACE(name);
    // Each scheme has a proxy and a folder of its own, so the requests counted below belong to
    // this round alone.
    const Squid squid(scratchPath(std::string("squid-") + name), scheme);
    setEnvironment("https_proxy", squid.url());
    Download download(input);
    EXPECT_EQ(download.run(), DownloadState::Paused);
    EXPECT_EQ(download.error().errorCode, DownloadError::ProxyAuthentication);

    const auto offers = [&] {
      return std::ranges::count_if(
          squid.requests(), [](const Squid::Request& request) { return request.user != "-"; });
    };
    // The proxy's log may lag behind the download, so the test waits for the first entry that
    // names a user and then checks that it is the only one.
    ASSERT_TRUE(eventually([&] { return offers() > 0; }));
    EXPECT_EQ(offers(), 1);
  }
}

TEST(SingleStream, BacksOffTwiceAndThenGivesUp) {
  const Reply busy{.status = 503, .fields = {{"Retry-After", "20"}}};
  const ScriptedServer recovering(inTurn({busy, busy, {.body = "asset"}}));
  Download patient(singleStream(recovering.url()));
  const auto start = Clock::now();
  patient.start(/*speed=*/20);
  EXPECT_TRUE(patient.delivered("asset"));
  // The first wait follows the 20 s of Retry-After. The total of 50 s is more than the two header
  // values together, so the second wait has to be longer than the server asks.
  EXPECT_GE(Clock::now() - start, 20s + 30s);

  const ScriptedServer overloaded(always(busy));
  Download hopeless(singleStream(overloaded.url()));
  hopeless.start(/*speed=*/20);
  EXPECT_EQ(hopeless.finish(), DownloadState::Paused);
  EXPECT_EQ(hopeless.error().systemCode, 503);
  // The first request and one after each of the two waits.
  EXPECT_EQ(overloaded.requests().size(), 3);
}

TEST(SingleStream, DoesNotBackOffWhenTheClientForbidsItOrTheWaitIsTooLong) {
  const ScriptedServer server(always({.status = 429, .fields = {{"Retry-After", "20"}}}));
  DownloadInputParams forbidding = singleStream(server.url());
  forbidding.preferences.noRetryOnSpecificHttpErrors = true;
  DownloadInputParams impatient = singleStream(server.url());
  // One second less than the server's 20, so the wait is just too long to be accepted.
  impatient.preferences.maxRetryAfter = 19;

  EXPECT_EQ(Download(forbidding).run(), DownloadState::Failed);
  EXPECT_EQ(Download(impatient).run(), DownloadState::Failed);
  // One request from each of the two downloads, hence no retry by either.
  EXPECT_EQ(server.requests().size(), 2);
}

// The back-off comes first so that its record is still in the communicator at the time-out.
TEST(SingleStream, StartsAgainAfterAMinuteOfSilence) {
  const std::string bytes = randomBytes(2 * kSmallSegment);
  // The 503 names no Retry-After and costs a wait of at least 10 s. The second reply stops after
  // 100,000 of 131,072 bytes, and after 60 s of silence the third request brings the file whole.
  const ScriptedServer server(
      inTurn({{.status = 503}, {.body = bytes, .stallAt = 100'000}, {.body = bytes}}));
  Download download(singleStream(server.url()));
  const auto start = Clock::now();
  download.start(/*speed=*/30);

  EXPECT_TRUE(download.delivered(bytes));
  EXPECT_GE(Clock::now() - start, 10s + 60s);
}

TEST(SingleStream, LeavesAFileOfTheSameNameAlone) {
  for (const bool gzip : {false, true}) {
    const ScriptedServer server(always(gzip ? packed("new") : Reply{.body = "new"}));
    Download download(singleStream(server.url()));
    // Written before the download starts, yet the clash is reported only in the finishing step.
    writeFile(download.path(), "old");

    EXPECT_EQ(download.run(), DownloadState::FinishingFailed);
    EXPECT_EQ(download.error().errorCode, DownloadError::FileExists);
    EXPECT_EQ(readFile(download.path()), "old");
    // The plain download keeps its temporary file after the clash, while the packed one leaves
    // none.
    EXPECT_EQ(std::filesystem::exists(download.path(kTempName)), !gzip);
  }
}

TEST(SingleStream, IsNotCompleteWhenTheDiskRefusesItsBytes) {
  const std::string bytes(2 * kLargeSegment, 'x');
  const ScriptedServer plainServer(always({.body = bytes}));
  const ScriptedServer packedServer(always(packed(bytes)));

  rlimit unlimited{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  // Lowers only the soft limit. An unprivileged process cannot raise its hard limit again, so
  // changing that one would make the restoring fail.
  const rlimit limited{.rlim_cur = kLargeSegment, .rlim_max = unlimited.rlim_max};
  // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
  // the write fails with an error that the download can report.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  // Limit and handler belong to the whole process, so they are put back however the test ends,
  // also when an ASSERT returns early.
  const TAVOUtils::ScopeExit restore([&] {
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, handler);
  });
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

  // The body has 655360 bytes and the limit is 327680, so writing the temporary file fails midway.
  // The download pauses and keeps that file.
  Download plain(singleStream(plainServer.url()));
  EXPECT_EQ(plain.run(), DownloadState::Paused);
  EXPECT_EQ(plain.error().errorCode, DownloadError::FileSystem);
  EXPECT_THAT(plain.names(), ElementsAre(kTempName));

  // A packed run of x is far below the limit, so the download itself succeeds and only the
  // unpacked file grows too large. Neither file remains.
  Download unpacking(singleStream(packedServer.url()));
  EXPECT_EQ(unpacking.run(), DownloadState::FinishingFailed);
  EXPECT_THAT(unpacking.names(), IsEmpty());

  const ScriptedServer rangeServer([&](const Request& asked) { return Reply::file(asked, bytes); });
  Download extending(segmented(rangeServer.url()));
  // The clock is set by hand because startDownload is called directly, without Download::start.
  Clock::setSpeed(5);
  // Here the failure comes at the start and not while segments arrive, and no file is left behind.
  EXPECT_EQ(extending.downloader.startDownload(), DownloadResult::Failure);
  EXPECT_EQ(extending.error().errorCode, DownloadError::FileSystem);
  EXPECT_THAT(extending.names(), IsEmpty());
}

}  // namespace
