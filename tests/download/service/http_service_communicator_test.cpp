/*
 * Downloads files through HttpServiceCommunicator from local servers and checks what lands on
 * disk, what the servers saw and which error is reported. A test first calls ask, which
 * initialises the communicator with a URL, and then fetch, which downloads into the fixture's
 * folder and leaves its outcome in the shared error. One ask can serve several fetches, and a new
 * ask replaces the URL without a close in between.
 */
#include "download/service/http_service_communicator.h"

#include <gmock/gmock.h>
#include <sched.h>
#include <sys/mount.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stop_token>
#include <thread>

#include "download/download_log.h"
#include "platform/clock.h"
#include "platform/user.h"
#include "support/bytes.h"
#include "support/eventually.h"
#include "support/names_in.h"
#include "support/peers/nginx.h"
#include "support/peers/scripted_server.h"
#include "support/peers/squid.h"
#include "support/sandbox.h"

namespace fs = std::filesystem;

using support::namesIn;
using support::Reply;
using support::scratchPath;
using testing::AllOf;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using namespace std::chrono_literals;

namespace {

class ServiceCommunicator : public testing::Test {
 protected:
  ServiceCommunicator() { support::setEnvironment("SSL_CERT_FILE", certificate.file); }

  // A failed assertion here leaves only this helper, and the test goes on to its next line.
  void ask(const std::string& url) {
    HttpCommmunicatorInputParams request;
    request.url = url;
    request.requestHeaders = {{"Authorization", "Bearer secret-token"}, {"x-api-key", ""}};
    ASSERT_TRUE(communicator.init(request));
  }

  bool fetch(const std::string& name = "asset", const std::string& proxyUser = "",
             const std::string& proxyPassword = "") {
    return communicator.communicateWithServer(folder, name, proxyUser, proxyPassword, error);
  }

  bool holdsTheBody(const std::string& name = "asset") const {
    return support::readFile(folder + "/" + name) == body;
  }

  const std::string folder = scratchPath("downloads");
  // Random bytes hardly compress, and three million of them do not fit on the one-megabyte volumes
  // of the disk test.
  const std::string body = support::randomBytes(3'000'000);
  const support::Certificate certificate{scratchPath("certificate")};
  HttpServiceCommunicator communicator;
  ErrorStruct error;
};

/// Puts a small volume on `folder`, for the calling thread and the threads that it starts. It goes
/// with the last of them.
bool mountPrivateVolume(const std::string& folder, const char* options) {
  fs::create_directory(folder);
  // The namespace has to be split off and made private first, or the new mount could spread beyond
  // it. If this user may not do so, the result is false and nothing is mounted.
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("none", folder.c_str(), "tmpfs", 0, options) == 0;
}

TEST_F(ServiceCommunicator, FetchesAFileWithOneAuthenticatedGetEachTime) {
  support::Nginx server(scratchPath("nginx"), certificate, {.gzip = true});
  ask(server.serve("temp/asset", body));

  ASSERT_TRUE(fetch("first"));
  ASSERT_TRUE(fetch("second"));

  EXPECT_EQ(error.errorCode, DownloadError::None);
  EXPECT_TRUE(holdsTheBody("first") && holdsTheBody("second"));
  EXPECT_THAT(namesIn(folder), testing::ElementsAre("first", "second"));
  ASSERT_TRUE(support::eventually([&] { return server.requests().size() == 2; }));
  for (const auto& request : server.requests()) {
    // The range is joined on so that one comparison also proves that none was asked for.
    EXPECT_EQ(request.method + " " + request.target + request.range, "GET /temp/asset");
    EXPECT_EQ(request.authorization, "Bearer secret-token");
  }
}

TEST_F(ServiceCommunicator, LeavesNothingOpenOnceItIsClosed) {
  support::Nginx server(scratchPath("nginx"), certificate);
  const std::string url = server.serve("asset", body);
  // Taken once the server is up, so that what the server holds open is in both counts.
  const auto descriptors = namesIn("/proc/self/fd").size();

  ask(url);
  ASSERT_TRUE(fetch());
  ask(url + ".missing");
  ASSERT_FALSE(fetch("other"));
  communicator.closeDownloader();

  EXPECT_EQ(namesIn("/proc/self/fd").size(), descriptors);
  // After the close a fetch must fail without touching error, which this marker would show.
  error = {.message = "untouched"};
  EXPECT_FALSE(fetch());
  EXPECT_EQ(error.message, "untouched");
}

TEST_F(ServiceCommunicator, ReportsWhyThereIsNoFile) {
  platform::Clock::setSpeed(5);
  support::Nginx server(scratchPath("nginx"), certificate,
                        {.directives = "location /private { return 403; }"});
  const support::Port nobodyListens;
  // The system code is the HTTP status where the server answered with one. The fourth URL is a
  // good one spoilt by a leading slash. The empty one passes init, so its error comes from the
  // fetch.
  const std::tuple<std::string, DownloadError, int> rows[] = {
      {server.url("missing"), DownloadError::NotFound, 404},
      {server.url("private"), DownloadError::Http, 403},
      {"https://" + nobodyListens.address() + "/asset", DownloadError::Connection, 61},
      {"/" + server.serve("asset", body), DownloadError::NotFound, -3},
      {"", DownloadError::InvalidInput, 0},
  };
  for (const auto& [url, errorCode, systemCode] : rows) {
    SCOPED_TRACE(url);
    ask(url);
    EXPECT_FALSE(fetch());
    EXPECT_EQ(error.errorCode, errorCode);
    EXPECT_EQ(error.systemCode, systemCode);
    EXPECT_FALSE(fs::exists(folder + "/asset"));
  }
}

TEST_F(ServiceCommunicator, KeepsAFileThatIsThereAlready) {
  support::Nginx server(scratchPath("nginx"), certificate);
  support::writeFile(folder + "/asset", body);
  ask(server.serve("asset", "other bytes"));
  EXPECT_FALSE(fetch());
  EXPECT_EQ(error.errorCode, DownloadError::FileExists);
  EXPECT_TRUE(holdsTheBody());
}

TEST_F(ServiceCommunicator, ReportsAFullDiskWhereverItMeetsIt) {
  platform::Clock::setSpeed(5);
  support::Nginx server(scratchPath("nginx"), certificate, {.gzip = true});
  // The root folder of the first volume uses up the single inode, so no file can be created. The
  // second body is larger than its volume. The third is one repeated letter, which gzip shrinks to
  // a few kilobytes, so it is the unpacked bytes that exceed the space.
  const std::pair<std::string, const char*> rows[] = {
      {server.serve("creating", "x"), "nr_inodes=1"},
      {server.serve("writing", body), "size=1m"},
      {server.serve("unpacking", std::string(body.size(), 'x')), "size=1m"},
  };
  for (const auto& row : rows) {
    // Unsharing affects the calling thread alone, so each row gets a thread whose volume vanishes
    // with it.
    std::thread([&] {
      if (!mountPrivateVolume(folder, row.second)) GTEST_SKIP() << "This user may not mount.";
      SCOPED_TRACE(row.first);
      ask(row.first);
      EXPECT_FALSE(fetch());
      EXPECT_EQ(error.errorCode, DownloadError::DiskFull);
      EXPECT_EQ(error.systemCode, 10020);
      EXPECT_FALSE(fs::exists(folder + "/asset"));
      communicator.closeDownloader();
    }).join();
  }
}

TEST_F(ServiceCommunicator, ReportsAFolderThatItMayNotWrite) {
  platform::Clock::setSpeed(10);
  // With nobody listening, a connection tried first would give DownloadError::Connection, so
  // AccessDenied shows that the folder is tried earlier.
  const support::Port neverAsked;
  ask("https://" + neverAsked.address() + "/asset");
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms{0555});
  // Root passes over permission bits, so a test run as root has to act as another user for the
  // mode 0555 to count.
  platform::setConsoleUser({{.id = platform::realUserId() == 0 ? 4711 : platform::realUserId()}});
  const platform::ConsoleUserScope notAsRoot;

  EXPECT_FALSE(fetch());
  EXPECT_EQ(error.errorCode, DownloadError::AccessDenied);
  EXPECT_EQ(error.systemCode, 13);
}

TEST_F(ServiceCommunicator, BreaksOffADownloadWhenAStopIsRequestedAndLeavesNothing) {
  support::ScriptedServer server(
      [&](const support::Request&) { return Reply{.body = body, .stallAt = 1000}; });
  ask(server.url("asset"));
  fs::create_directories(folder);
  std::stop_source stop;
  communicator.setStopToken(stop.get_token());
  auto fetched = std::async(std::launch::async, [&] { return fetch(); });
  // Waits for the request, so that the stop meets a download in progress.
  ASSERT_TRUE(support::eventually([&] { return !server.requests().empty(); }));

  stop.request_stop();

  // The verdict is taken before the release, since afterwards the download could end because the
  // server goes on. The release must come before get, which would otherwise block if the stop had
  // no effect.
  const bool brokeOff = fetched.wait_for(20s) == std::future_status::ready;
  server.release();
  EXPECT_TRUE(brokeOff) << "The download waited for the server.";
  EXPECT_FALSE(fetched.get());
  EXPECT_THAT(namesIn(folder), IsEmpty());
  EXPECT_THAT(server.requests(), SizeIs(1));

  // The next download of the same communicator runs to its end.
  communicator.setStopToken({});
  EXPECT_TRUE(fetch());
  EXPECT_TRUE(holdsTheBody());
}

TEST_F(ServiceCommunicator, PassesAProxyWithTheRightPasswordAndLogsNoSecret) {
  using support::Squid;
  support::traceDownloads();
  support::Nginx server(scratchPath("nginx"), certificate);
  const Squid proxy(scratchPath("squid"), Squid::Authentication::Basic);
  support::setEnvironment("https_proxy", proxy.url());
  std::string url = server.serve("asset", body) + "?signature=secret-query";
  ask(url.insert(url.find("127."), "me:secret-login@"));

  EXPECT_FALSE(fetch("", Squid::kUser, "secret-guess"));
  EXPECT_EQ(error.errorCode, DownloadError::ProxyAuthentication);
  // The name is empty, so the file is named after the last part of the URL's path, without the
  // query.
  EXPECT_TRUE(fetch("", Squid::kUser, Squid::kPassword));
  EXPECT_TRUE(holdsTheBody());

  // Header, query, login and wrong password share one word, so a single search covers them. The
  // trace mark and the plain URL prove that there was something to search.
  EXPECT_THAT(support::downloadLogText(),
              AllOf(HasSubstr("[TRACE]"), HasSubstr(server.url("asset")), Not(HasSubstr("secret")),
                    Not(HasSubstr(Squid::kPassword))));
}

TEST(ServiceInputParams, OwnsItsResponseAndIgnoresAnEmptyOne) {
  HttpCommmunicatorInputParams params;
  params.setResponseData({7, 8});
  params.setResponseData({});
  // The copy is made before the clearing and must still hold both bytes after it. The empty vector
  // above must not have replaced them.
  HttpCommmunicatorInputParams copy = params;
  params.clearResponseData();

  std::uint8_t* data = nullptr;
  EXPECT_EQ(params.getResponseData(&data), 0);
  EXPECT_EQ(data, nullptr);
  ASSERT_EQ(copy.getResponseData(&data), 2);
  EXPECT_EQ(data[1], 8);
}

}  // namespace
