#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "end_to_end/library_test.h"

namespace {

using namespace std::chrono_literals;
using support::eventually;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

std::set<std::string> entriesOf(const std::string& folder) {
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) paths.insert(entry.path());
  return paths;
}

/// The lines that count how often a thread has left the processor.
std::string contextSwitchesOf(const std::string& task) {
  std::ifstream status(task + "/status");
  std::string lines;
  for (std::string line; std::getline(status, line);) {
    if (line.find("ctxt_switches") != std::string::npos) lines += line;
  }
  return lines;
}

class Session : public LibraryTest {
 protected:
  void startSlowDownload() {
    signIn();
    desktop.send(host::Push{.id = "in hand", .uri = "/slow"});
    desktop.send(host::Push{.id = "queued"});
    ASSERT_TRUE(eventually([&] { return !server.requests().empty(); }));
  }

  /// The worker is still busy when `stop` begins.
  void stopDuringDownload(const std::function<void()>& stop) {
    startSlowDownload();
    auto stopped = std::async(std::launch::async, stop);
    EXPECT_TRUE(host.waitForLogLine("PushToDesktopManager::stopProcessing"));
    EXPECT_EQ(stopped.wait_for(300ms), std::future_status::timeout);
    server.release();
    stopped.get();
    EXPECT_EQ(lastReportOn("in hand"), kLaunched);
  }
};

TEST_F(Session, SignOutWaitsForTheDownloadInHandAndDropsTheRest) {
  stopDuringDownload([&] { host.deliver("SignedOut"); });

  signIn();
  carryOut({.id = "next user's"});
  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("in hand", "next user's"));
}

TEST_F(Session, FinalizeWaitsForTheDownloadInHandAndLeavesNothingRunning) {
  const auto threads = entriesOf("/proc/self/task");
  const auto descriptors = entriesOf("/proc/self/fd");

  stopDuringDownload([&] { host.finalize(); });

  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("in hand"));
  EXPECT_EQ(desktop.send(host::Push{.id = "too late"}), "");
  // The server takes a moment to notice that its connection has ended.
  EXPECT_TRUE(eventually([&] { return entriesOf("/proc/self/task") == threads; }));
  EXPECT_THAT(entriesOf("/proc/self/fd"), SizeIs(descriptors.size() + 1)) << "the server's end";
}

TEST_F(Session, AnswersTheHostWhileADownloadRuns) {
  startSlowDownload();
  for (const char* message : {"UserContextData", "UpdateCloudList", "TimestampDrift",
                              "NoNetworkErrorRetry", "SignInComplete"}) {
    EXPECT_EQ(host.deliver(message, "<data/>"), "Success") << message;
  }
  EXPECT_THAT(desktop.expiredPushIds.all(), IsEmpty());

  server.release();
  ASSERT_TRUE(desktop.waitUntilHandled("queued"));
  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("in hand", "queued"));
}

TEST_F(Session, SignOutEndsALaunchThatIsWaiting) {
  desktop.install("VIEW", {.version = "2.0", .isActive = true});
  signIn();
  desktop.send(host::Push{});
  ASSERT_TRUE(host.waitForLogLine("Retry launch Asset"));

  host.deliver("SigningOut");

  EXPECT_EQ(lastReportOn("push-1"), "PROCESSING_ASSET ERROR");
}

TEST_F(Session, HasOneSleepingThreadWhileIdle) {
  const auto hostsThreads = entriesOf("/proc/self/task");
  const auto modulesThreads = [&] {
    auto threads = entriesOf("/proc/self/task");
    for (const auto& thread : hostsThreads) threads.erase(thread);
    return threads;
  };
  signIn();
  signIn();
  carryOut({});

  ASSERT_TRUE(eventually([&] { return modulesThreads().size() == 1; }));
  const std::string worker = *modulesThreads().begin();
  EXPECT_TRUE(eventually([&] {
    const std::string before = contextSwitchesOf(worker);
    std::this_thread::sleep_for(500ms);
    return !before.empty() && contextSwitchesOf(worker) == before;
  }));

  host.deliver("SignedOut");
  EXPECT_TRUE(eventually([&] { return modulesThreads().empty(); }));
}

}  // namespace
