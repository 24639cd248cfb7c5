#include <gmock/gmock.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "end_to_end/library_test.h"

namespace {

using namespace std::chrono_literals;
using host::xml::branch;
using host::xml::leaf;
using support::eventually;
using testing::Contains;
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

/// How long a call that waits for nothing may take. Generous: only a call that waits for the
/// network or for the worker reaches it.
constexpr auto kPatience = 20s;

const std::string kSignalMessage = "vexo.NotificationManager.P2D.Notifications";

/// Whether the call has returned before the limit.
bool returnsInTime(const auto& call) {
  return call.wait_for(kPatience) == std::future_status::ready;
}

constexpr int kInfoLevel = 30;
constexpr int kErrorLevel = 50;

/// A sign-out that the host makes from inside one of the module's requests, and what followed it.
class SignOutInside {
 public:
  /// Signs out from inside the first request of that name whose payload holds `payloadPart`. Before
  /// that, `meanwhile` runs.
  SignOutInside(
      host::StandInHost& host, const std::string& message, const std::string& payloadPart = "",
      std::function<void()> meanwhile = [] {})
      : host(host) {
    host.setWatcher([this, message, payloadPart, meanwhile](const host::Request& request) {
      if (request.message != message || request.xmlData.find(payloadPart) == std::string::npos ||
          hasBegun.exchange(true)) {
        return;
      }
      meanwhile();
      requestsBefore = this->host.requests.all().size();
      linesBefore = this->host.logLines.all().size();
      const auto start = std::chrono::steady_clock::now();
      this->host.deliverOnThisThread("SignedOut");
      took = std::chrono::steady_clock::now() - start;
      hasReturned = true;
    });
  }

  ~SignOutInside() { host.setWatcher(nullptr); }

  /// Waits for the sign-out to return, then ends what is left of the session.
  bool hasReturnedInTime() {
    const bool isInTime = support::eventually([&] { return hasReturned.load(); });
    host.setWatcher(nullptr);
    host.deliver("SignedOut");
    return isInTime;
  }

  /// The names of the requests that came after it.
  support::Texts requestsAfter() const {
    support::Texts names;
    const auto requests = host.requests.all();
    for (auto request = requests.begin() + requestsBefore; request != requests.end(); ++request) {
      names.push_back(request->message);
    }
    return names;
  }

  /// What came after it at `level` or above.
  support::Texts linesLoggedAfter(int level) const {
    support::Texts texts;
    const auto lines = host.logLines.all();
    for (auto line = lines.begin() + linesBefore; line != lines.end(); ++line) {
      if (line->level >= level) texts.push_back(line->text);
    }
    return texts;
  }

  support::Texts errorsLoggedAfter() const { return linesLoggedAfter(kErrorLevel); }

  std::chrono::steady_clock::duration took{};

 private:
  host::StandInHost& host;
  std::atomic<bool> hasBegun = false;
  std::atomic<bool> hasReturned = false;
  std::size_t requestsBefore = 0;  // written before hasReturned
  std::size_t linesBefore = 0;     // likewise
};

std::string installed(const std::string& launchPath) {
  return branch("output", leaf("status", "success") +
                              branch("appInfoList",
                                     branch("appInfo", leaf("version", "1") +
                                                           leaf("appLaunchPath", launchPath))));
}

std::string trayContextFor(const std::string& pushId) {
  return branch("data", leaf("module", "PushToDesktop") +
                            branch("moduleData", leaf("notificationID", pushId)));
}

class Session : public LibraryTest {
 protected:
  void startSlowDownload() {
    signIn();
    desktop.send(host::Push{.id = "in hand", .uri = "/slow"});
    desktop.send(host::Push{.id = "queued"});
    ASSERT_TRUE(eventually([&] { return !server.requests().empty(); }));
  }

  /// `stop` begins while the asset server has the request and says nothing at all. It returns,
  /// and the push in hand is left as if it had never come, for the next sign-in to fetch again.
  void stopDuringSilence(const std::function<void()>& stop) {
    signIn();
    desktop.send(host::Push{.id = "in hand", .uri = "/silent"});
    desktop.send(host::Push{.id = "queued"});
    ASSERT_TRUE(eventually([&] { return !server.requests().empty(); }));

    auto stopped = std::async(std::launch::async, stop);
    const bool hasReturned = returnsInTime(stopped);
    server.release();
    stopped.get();
    ASSERT_TRUE(hasReturned) << "The stop waited for the network.";

    EXPECT_THAT(targetsAskedOf(server), ElementsAre("/temp/silent"));
    EXPECT_THAT(reportsOn("in hand"),
                ElementsAre("PROCESSING_NOTIFICATION INPROGRESS", "DOWNLOADING_ASSET INPROGRESS"));
    EXPECT_THAT(desktop.expiredPushIds.all(), IsEmpty());
    EXPECT_THAT(takeTrayMessages(), IsEmpty());
    for (const char* request : {"ShowAlert", "IsOnline"}) {
      EXPECT_THAT(host.requestsNamed(request), IsEmpty()) << request;
    }
    EXPECT_THAT(downloadedFiles(), IsEmpty()) << "The download left what it had written.";
  }

  /// Signs in and sends a push whose post the service does not name, and whose product lookup waits
  /// until `lookupMayEnd`: the worker's next report then comes while the host is busy with the
  /// update that the post's answer releases. False when the worker never asks for the product.
  bool holdTheLaunchOfAPush(const std::string& product, std::shared_future<void> lookupMayEnd) {
    host.setReply("PostNotifications", std::nullopt);
    host.setResponder("GetProductInfo", [product, lookupMayEnd](const host::Request&) {
      lookupMayEnd.wait();
      return installed(product);
    });
    signIn();
    desktop.send(host::Push{});
    return host.waitForRequest("GetProductInfo").has_value();
  }

  support::Texts exceptionsLogged() const {
    support::Texts texts;
    for (const host::LogLine& line : host.logLines.all()) {
      if (line.text.find("Exception") != std::string::npos) texts.push_back(line.text);
    }
    return texts;
  }
};

TEST_F(Session, SignOutBreaksOffTheDownloadInHandAndDropsTheRest) {
  stopDuringSilence([&] { host.deliver("SignedOut"); });

  signIn();
  carryOut({.id = "in hand"});
  EXPECT_EQ(lastReportOn("in hand"), kLaunched);
  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("in hand"));
}

TEST_F(Session, FinalizeBreaksOffTheDownloadInHandAndLeavesNothingRunning) {
  const auto threads = entriesOf("/proc/self/task");
  const auto descriptors = entriesOf("/proc/self/fd");

  stopDuringSilence([&] { host.finalize(); });

  EXPECT_EQ(desktop.send(host::Push{.id = "too late"}), "");
  // The server takes a moment to notice that its connection has ended.
  EXPECT_TRUE(eventually([&] { return entriesOf("/proc/self/task") == threads; }));
  EXPECT_THAT(entriesOf("/proc/self/fd"), SizeIs(descriptors.size() + 1)) << "the server's end";
}

TEST_F(Session, SignOutTakesNoFurtherNotificationOfTheMessageInHand) {
  desktop.install("VIEW", {.version = "2.0", .isActive = true});
  signIn();
  desktop.send(std::vector<host::Push>{{.id = "in hand", .timestamp = "9000000000001"},
                                       {.id = "left", .timestamp = "9000000000002"}});
  ASSERT_TRUE(host.waitForLogLine("Retry launch Asset"));

  host.deliver("SignedOut");

  EXPECT_EQ(lastReportOn("in hand"), "PROCESSING_ASSET INPROGRESS");
  EXPECT_THAT(desktop.expiredPushIds.all(), IsEmpty());
  EXPECT_THAT(reportsOn("left"), IsEmpty());
  EXPECT_THAT(server.requests(), SizeIs(1));
}

TEST_F(Session, TakesNoPushWhileNobodyIsSignedIn) {
  const std::string signal = branch(
      "notifications-signal", branch("notification-signal", leaf("notification-id", "named")));
  const auto refusesEverything = [&] {
    EXPECT_EQ(desktop.send(host::Push{.id = "while nobody is signed in"}), "Failure");
    EXPECT_EQ(host.deliver(kSignalMessage, signal), "Failure");
  };
  desktop.announceAssetServer(server.origin());
  refusesEverything();
  signIn();
  carryOut({.id = "first user's"});
  host.deliver("SignedOut");
  refusesEverything();

  host.setReply("GetUserProfileXml",
                branch("profileData", leaf("UserID", "user-2") + leaf("AccessToken", kToken)));
  signIn();
  carryOut({.id = "second user's"});

  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("first user's", "second user's"));
  EXPECT_THAT(server.requests(), SizeIs(2));
  EXPECT_THAT(host.requestsNamed("vexo.notifications"), IsEmpty());
}

TEST_F(Session, SignOutFromInsideTheFetchLeavesNothingForTheNextSignIn) {
  signIn();
  carryOut({.id = "handled"});
  desktop.expiredPushIds.take();
  startSlowDownload();

  std::atomic<bool> hasSignedOut = false;
  host.setResponder("GetNotifications", [&](const host::Request&) {
    if (!hasSignedOut) host.deliverOnThisThread("SignedOut");
    hasSignedOut = true;
    return std::nullopt;
  });
  host.deliver("SignInComplete");
  ASSERT_TRUE(eventually([&] { return hasSignedOut.load(); }));
  EXPECT_EQ(desktop.send(host::Push{.id = "after the sign-out"}), "Failure");
  EXPECT_THAT(exceptionsLogged(), IsEmpty());

  server.release();
  signIn();
  carryOut({.id = "handled"});
  EXPECT_EQ(lastReportOn("handled"), kLaunched);
  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("handled"));
  EXPECT_THAT(exceptionsLogged(), IsEmpty());
}

TEST_F(Session, SignOutFromInsideTheSignInStartsNothing) {
  for (const char* request : {"GetUserProfileXml", "RegisterObservers"}) {
    SCOPED_TRACE(request);
    host.setResponder(request, [this](const host::Request&) {
      host.deliverOnThisThread("SignedOut");
      return std::nullopt;
    });
    host.deliver("SignInComplete");
    host.setReply(request, std::nullopt);

    EXPECT_EQ(desktop.send(host::Push{.id = "after the sign-out"}), "Failure");
  }
}

TEST_F(Session, SignOutFromInsideAnyRequestOfTheWorkerReturnsAndEndsTheSession) {
  // Products that the apps panel knows and cannot start: one without a name or a launch path, one
  // without a launch path.
  desktop.install("NAMELESS", {.displayName = ""});
  desktop.install("UNINSTALLED", {});
  const struct {
    std::string request;
    std::string payloadPart;
    host::Push push = {};
    bool isOffline = false;
    bool hasClosedThePush = false;
    bool isPostAnswered = true;
    std::string brokenOff;  ///< the line that tells of the stop where a failure would be told
  } cases[] = {
      {"GetNotifications"},
      {"PostNotifications"},
      {"GetProxyCredentials"},
      {.request = "GetProxyCredentials",
       .isPostAnswered = false,
       .brokenOff = "The update DOWNLOADING_ASSET INPROGRESS was broken off"},
      {"UpdateNotifications", "DOWNLOADING_ASSET"},
      {"GetUserProfileXml"},  // for the access token
      {"getKRDClientID"},
      {"UpdateNotifications", "DOWNLOAD_COMPLETE"},
      {"UpdateNotifications", "PROCESSING_ASSET"},
      {"GetProductInfo"},
      {.request = "GetProductInfo",
       .push = {.product = "NONE"},
       .brokenOff = "P2DOpenAsset::launchAsset : the launch of NONE was broken off"},
      {.request = "GetProductInfo",
       .push = {.product = "NAMELESS"},
       .brokenOff = "P2DOpenAsset::launchAsset : the launch of NAMELESS was broken off"},
      {.request = "GetProductInfo",
       .push = {.product = "UNINSTALLED"},
       .brokenOff = "P2DOpenAsset::launchAsset : the launch of UNINSTALLED was broken off"},
      {"UpdateNotifications", "LAUNCH_COMPLETE"},
      {"UpdateNotifications", "EXPIRED", {}, false, /*hasClosedThePush=*/true},
      {"IsPanelHidden", "", {}, false, /*hasClosedThePush=*/true},
      {"vexo.analytics.wbl.sendEvent", "", {}, false, /*hasClosedThePush=*/true},
      {"ShowTrayNotification", "Error_Download", {.uri = "/status/404"}},
      // The post unanswered, so that the error's report after the tray is held back.
      {.request = "ShowTrayNotification",
       .payloadPart = "Error_Download",
       .push = {.uri = "/status/404"},
       .isPostAnswered = false,
       .brokenOff = "The update DOWNLOADING_ASSET ERROR was broken off"},
      {"UpdateNotifications", "GENERIC_ERROR", {.uri = "/status/404"}},
      {"IsOnline", "", {.uri = "/status/500"}},
      {"ShowAlert", "", {.uri = "/status/500"}, /*isOffline=*/true},
      {"UpdateNotifications", "INVALID_PRODUCT", {.product = "NONE"}},
      {"ShowTrayNotification", "Error_Launch", {.product = "NONE"}},
  };
  std::chrono::steady_clock::duration longest{};
  for (int count = 0; const auto& [request, payloadPart, push, isOffline, hasClosedThePush,
                                   isPostAnswered, brokenOff] : cases) {
    SCOPED_TRACE(request + " " + payloadPart + " " + push.product +
                 (isPostAnswered ? "" : " post unanswered"));
    host.setReply("IsOnline", isOffline ? "false" : "true");
    desktop.answerPosts(isPostAnswered);
    const std::string id = std::to_string(++count);
    std::optional<SignOutInside> signOut;
    if (request == "GetNotifications") signOut.emplace(host, request);
    signIn();
    ASSERT_TRUE(host.waitForRequest("GetNotifications"));
    if (!signOut) {
      signOut.emplace(host, request, payloadPart);
      host::Push pushOfCase = push;
      pushOfCase.id = id;
      desktop.send(pushOfCase);
    }

    ASSERT_TRUE(signOut->hasReturnedInTime());
    longest = std::max(longest, signOut->took);
    EXPECT_LT(signOut->took, kPatience);
    EXPECT_THAT(signOut->requestsAfter(), IsEmpty());
    EXPECT_THAT(signOut->errorsLoggedAfter(), IsEmpty());
    if (!brokenOff.empty()) {
      EXPECT_THAT(signOut->linesLoggedAfter(kInfoLevel), Contains(brokenOff));
    }
    EXPECT_THAT(desktop.expiredPushIds.take(), SizeIs(hasClosedThePush ? 1 : 0));
    host.requests.take();
  }
  RecordProperty(
      "LongestSignOutInMicroseconds",
      std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(longest).count()));
}

/// The service's answer to the post of the feedback on "push-1".
std::string postAnswer() {
  return branch(
      "response",
      leaf("requestContext", "push-1") +
          branch("notifications", branch("notification", leaf("notification-id", "feedback-1"))));
}

TEST_F(Session, SignOutFromInsideTheUpdateThatAPostsAnswerReleasesReturns) {
  const std::string product = writeProduct("product");
  const std::string answer = postAnswer();
  for (const bool signsOut : {false, true}) {
    SCOPED_TRACE(signsOut ? "signs out" : "goes on");
    std::promise<void> lookupMayEnd;
    ASSERT_TRUE(holdTheLaunchOfAPush(product, lookupMayEnd.get_future().share()));
    const auto letTheWorkerReport = [&] {
      lookupMayEnd.set_value();
      argumentsOf(product);
    };

    if (signsOut) {
      SignOutInside signOut(host, "UpdateNotifications", "PROCESSING_ASSET", letTheWorkerReport);
      auto answered = std::async(std::launch::async, [&] {
        return host.deliver("vexo.NotificationManager.P2D.PostNotification.Response", answer);
      });
      ASSERT_TRUE(returnsInTime(answered))
          << "The worker and the host's thread wait for each other.";
      ASSERT_TRUE(signOut.hasReturnedInTime());
      RecordProperty(
          "SignOutInMicroseconds",
          std::to_string(
              std::chrono::duration_cast<std::chrono::microseconds>(signOut.took).count()));
      EXPECT_THAT(signOut.requestsAfter(), IsEmpty());
      EXPECT_THAT(reportsOn("push-1"), ElementsAre("PROCESSING_ASSET INPROGRESS"));
      EXPECT_THAT(desktop.expiredPushIds.all(), IsEmpty());
    } else {
      std::atomic<bool> hasRun = false;
      host.setWatcher([&](const host::Request& request) {
        if (request.message != "UpdateNotifications" || hasRun.exchange(true)) return;
        letTheWorkerReport();
      });
      host.deliver("vexo.NotificationManager.P2D.PostNotification.Response", answer);
      ASSERT_TRUE(desktop.waitUntilHandled("push-1"));
      host.setWatcher(nullptr);
      EXPECT_THAT(reportsOn("push-1"), ElementsAre("PROCESSING_ASSET INPROGRESS", kLaunched));
      host.deliver("SignedOut");
      host.requests.take();
      desktop.reports.take();
      desktop.expiredPushIds.take();
      std::filesystem::remove(product + ".args");
    }
  }
}

TEST_F(Session, ReportsOnAfterAHeldBackUpdateThatFailsToGoOut) {
  const std::string product = writeProduct("product");
  std::promise<void> lookupMayEnd;
  ASSERT_TRUE(holdTheLaunchOfAPush(product, lookupMayEnd.get_future().share()));
  // The held-back update throws on its way out, as one whose request cannot be built would.
  host.setWatcher([](const host::Request& request) {
    if (request.message == "UpdateNotifications") throw std::runtime_error("from the host");
  });
  host.deliver("vexo.NotificationManager.P2D.PostNotification.Response", postAnswer());
  host.setWatcher(nullptr);
  lookupMayEnd.set_value();

  EXPECT_TRUE(desktop.waitUntilHandled("push-1")) << "The next report waits for a turn for ever.";
  EXPECT_EQ(lastReportOn("push-1"), kLaunched);
}

TEST_F(Session, TakesATrayClickWithoutWaitingForTheDownloadInHand) {
  signIn();
  carryOut({.id = "refused", .uri = "/status/404"});
  const std::string context = desktop.trayNotifications.all().at(0).context;
  desktop.send(host::Push{.id = "in hand", .uri = "/slow"});
  ASSERT_TRUE(eventually([&] { return server.requests().size() == 2; }));

  for (const std::string& click : {context, trayContextFor("in hand")}) {
    auto clicked = std::async(std::launch::async,
                              [this, click] { return host.deliver("onOSTrayAction", click); });
    if (!returnsInTime(clicked)) {
      ADD_FAILURE() << "The click waited for the download.";
      server.release();
    }
    EXPECT_EQ(clicked.get(), "Success");
  }
  EXPECT_THAT(reportsOn("in hand"), SizeIs(2)) << "The click came during the download.";
  server.release();

  ASSERT_TRUE(desktop.waitUntilHandled("in hand"));
  EXPECT_EQ(lastReportOn("in hand"), kLaunched);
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

TEST_F(Session, SignOutEndsALaunchThatIsWaitingAndStartsNoOtherProduct) {
  desktop.install("VIEW", {.version = "2.0", .isActive = true});
  signIn();
  desktop.send(host::Push{.otherPayload = R"({"id": "two products", "asset": {"uri": "/a"},
      "targets": [{"type": "appLaunch", "target": {"identifier": "VIEW"}},
                  {"type": "appLaunch", "target": {"identifier": "OTHER"}}]})"});
  ASSERT_TRUE(host.waitForLogLine("Retry launch Asset"));

  host.deliver("SigningOut");

  // Left new on the service, for the next sign-in's fetch, and nobody is told.
  EXPECT_EQ(lastReportOn("push-1"), "PROCESSING_ASSET INPROGRESS");
  EXPECT_THAT(desktop.expiredPushIds.all(), IsEmpty());
  EXPECT_THAT(takeTrayMessages(), IsEmpty());
  const auto asked = host.requestsNamed("GetProductInfo");
  ASSERT_THAT(asked, testing::Not(IsEmpty()));
  for (const auto& request : asked) {
    EXPECT_EQ(request.xmlData, "<productInfo><sapCode>VIEW</sapCode></productInfo>");
  }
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

/// Lets a request that the host holds go on, once the test opens it. Any thread may call it.
class Gate {
 public:
  /// False when the test never opens it.
  bool pass() const { return opened.wait_for(kPatience) == std::future_status::ready; }
  void open() { opener.set_value(); }

 private:
  std::promise<void> opener;
  std::shared_future<void> opened = opener.get_future().share();
};

/// Runs `run` on the thread that logs `line`, the first time that the module logs it, before the
/// host takes the line. The callback carries no context, hence one at a time.
struct LogHook {
  std::string line;
  std::function<void()> run;
};
std::atomic<const LogHook*> logHook = nullptr;

[[gnu::format(printf, 6, 7)]] void logRunningTheHook(int level, const char* module,
                                                     const char* component, const char* tagA,
                                                     const char* tagB, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list measured;
  va_copy(measured, arguments);
  std::vector<char> text(std::vsnprintf(nullptr, 0, format, measured) + 1);
  va_end(measured);
  std::vsnprintf(text.data(), text.size(), format, arguments);
  va_end(arguments);
  const LogHook* hook = logHook;
  if (hook && hook->line == text.data() && logHook.compare_exchange_strong(hook, nullptr)) {
    hook->run();
  }
  host::StandInHost::callbacks().hostLogMessage(level, module, component, tagA, tagB, "%s",
                                                text.data());
}

TEST_F(Session, SignOutOnAThreadOfTheSessionDuringASignInLeavesNothingRunning) {
  // The sign-in waits for the last fetch to have sent its request, which the host holds; a thread
  // of the session that runs signs out meanwhile.
  for (const char* request : {"GetNotifications", "getKRDClientID"}) {
    SCOPED_TRACE(request);
    struct Held {
      Gate letGo;
      Gate signedOut;
    };
    const auto held = std::make_shared<Held>();
    const std::string fetch = "GetNotifications";
    host.setResponder(request, [this, held](const host::Request&) {
      held->letGo.pass();
      host.deliverOnThisThread("SignedOut");
      held->signedOut.open();
      // What the client id's request wants; the fetch's ignores it.
      return std::optional<std::string>(host::Desktop::kClientId);
    });
    if (request != fetch) {
      host.setResponder(fetch, [held](const host::Request&) {
        held->signedOut.pass();
        return std::nullopt;
      });
    }
    const auto fetchesBefore = host.requestsNamed(fetch).size();
    signIn();
    if (request != fetch) desktop.send(host::Push{.id = "in hand"});
    ASSERT_TRUE(eventually([&] { return host.requestsNamed(fetch).size() > fetchesBefore; }));
    // The stand-in's answer to a post waits for the host's thread, which is about to be held.
    ASSERT_TRUE(host.waitForRequest(request));
    const auto isFetching = [](const host::LogLine& line) {
      return line.text == "PushToDesktopManager::fetchHistoricalNotifications";
    };
    const auto startsBefore = host.logLines.matching(isFetching).size();

    auto signedIn = host.post("SignInComplete");
    ASSERT_TRUE(
        eventually([&] { return host.logLines.matching(isFetching).size() > startsBefore; }));
    held->letGo.open();
    ASSERT_TRUE(returnsInTime(signedIn));

    EXPECT_EQ(desktop.send(host::Push{.id = "after the sign-out"}), "Failure");
    // Joins whatever fetch the sign-in may have started after the sign-out.
    host.deliver("SignedOut");
    EXPECT_EQ(host.requestsNamed(fetch).size(), fetchesBefore + 1);
    EXPECT_THAT(desktop.expiredPushIds.all(), IsEmpty());
    host.setReply(fetch, std::nullopt);
    host.setReply("getKRDClientID", host::Desktop::kClientId);
  }
}

TEST_F(Session, RunsNoAnswerToTheRequestOfAUserWhoHasSignedOut) {
  const auto signalOf = [](const std::string& pushId) {
    return branch("notifications-signal",
                  branch("notification-signal", leaf("notification-id", pushId)));
  };
  signIn();
  ASSERT_EQ(host.deliver(kSignalMessage, signalOf("theirs")), "Success");
  host.deliver("SignedOut");
  // The asset server gives the file to any token.
  host.setReply("GetUserProfileXml",
                branch("profileData", leaf("UserID", "user-2") + leaf("AccessToken", kToken)));
  signIn();

  EXPECT_EQ(desktop.send(host::Push{.id = "theirs"}), "Failure");
  carryOut({.id = "that nobody asked for"});
  ASSERT_EQ(host.deliver(kSignalMessage, signalOf("theirs")), "Success");
  carryOut({.id = "theirs"});

  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("that nobody asked for", "theirs"));
  EXPECT_THAT(server.requests(), SizeIs(2));
}

TEST_F(Session, SignOutOnTheWorkersThreadAsTheSignInStartsLeavesTheUserSignedOut) {
  // Between the sign-in's request for the profile and the start of processing.
  host.finalize();
  InitializationStructure callbacks = host::StandInHost::callbacks();
  callbacks.hostLogMessage = &logRunningTheHook;
  host.initialize(host::StandInHost::kStartUpXml, callbacks);
  Gate letGo;
  Gate signedOut;
  host.setResponder("getKRDClientID", [&](const host::Request&) {
    letGo.pass();
    host.deliverOnThisThread("SignedOut");
    signedOut.open();
    return std::optional<std::string>(host::Desktop::kClientId);
  });
  signIn();
  desktop.send(host::Push{.id = "in hand"});
  ASSERT_TRUE(host.waitForRequest("getKRDClientID"));
  // As the start of processing logs its first line, after the sign-in has asked for the profile.
  const LogHook signOutFirst{"PushToDesktopManager::startProcessing", [&] {
                               letGo.open();
                               signedOut.pass();
                             }};
  logHook = &signOutFirst;

  ASSERT_TRUE(returnsInTime(host.post("SignInComplete")));
  EXPECT_EQ(desktop.send(host::Push{.id = "after the sign-out"}), "Failure");
  EXPECT_THAT(desktop.expiredPushIds.all(), IsEmpty());
  host.setReply("getKRDClientID", host::Desktop::kClientId);
}

/// Runs `run` as the module releases the reply to the first request named `request`, before the
/// host's own release frees it. The callback carries no context, hence one at a time.
struct ReleaseHook {
  std::string request;
  std::function<void()> run;
};
std::atomic<const ReleaseHook*> releaseHook = nullptr;
std::atomic<ReleaseFunction> hostsRelease = nullptr;

bool releaseRunningTheHook(const void* text) {
  if (const ReleaseHook* hook = releaseHook.exchange(nullptr)) hook->run();
  return hostsRelease.load()(text);
}

const char* sendHookingTheRelease(const MessageStruct* record, ReleaseFunction* outRelease) {
  const char* reply = host::StandInHost::callbacks().hostSendMessage(record, outRelease);
  const ReleaseHook* hook = releaseHook;
  if (reply && *outRelease && hook && hook->request == record->message) {
    hostsRelease = *outRelease;
    *outRelease = &releaseRunningTheHook;
  }
  return reply;
}

/// The host's fork handlers, which run on the thread that forks. They can't be removed, so they
/// stay, and do nothing until a test sets the hook, which the handler of its phase runs once.
enum class ForkPhase { None, Prepare, Parent };
struct ForkHook {
  ForkPhase phase = ForkPhase::None;
  std::function<void()> run;
};
std::atomic<const ForkHook*> forkHook = nullptr;

void runTheForkHook(ForkPhase phase) {
  const ForkHook* hook = forkHook;
  if (hook && hook->phase == phase && forkHook.compare_exchange_strong(hook, nullptr)) hook->run();
}

bool addTheForkHandlers() {
  static const int error = ::pthread_atfork([] { runTheForkHook(ForkPhase::Prepare); },
                                            [] { runTheForkHook(ForkPhase::Parent); }, nullptr);
  return error == 0;
}

/// A call that the host must not make from inside a callback of the module, made on the thread of
/// that callback.
struct CallInside {
  std::string name;
  /// The first request of this name. "GetProxyCredentials" comes from the worker,
  /// "GetNotifications" from the fetch, and "GetUserProfileXml" from the sign-in on the host's
  /// thread.
  std::string request;
  std::string call;  // "finalize", "initialize" or "SignInComplete"
  bool signsOutFirst = false;
  /// In place of a request: the first log line of this text, from the start of the module on.
  std::string logLine;
  /// Not as the host answers the request, but as the module releases its reply.
  bool asTheReplyIsReleased = false;
  /// In place of a request: the host's fork handler of this phase, as the worker starts a product.
  ForkPhase forkHandler = ForkPhase::None;

  friend void PrintTo(const CallInside& row, std::ostream* out) { *out << row.name; }
};

class CallInsideACallback : public Session, public testing::WithParamInterface<CallInside> {
 protected:
  ~CallInsideACallback() override {
    logHook = nullptr;
    releaseHook = nullptr;
    forkHook = nullptr;
  }

  /// What the call returned, as text.
  std::future<std::string> callInside(const CallInside& row) {
    auto result = std::make_shared<std::promise<std::string>>();
    auto future = result->get_future();
    const auto callNow = [this, row, result] {
      if (row.signsOutFirst) host.deliverOnThisThread("SignedOut");
      linesBefore = host.logLines.all().size();
      if (row.call == "finalize") {
        result->set_value(std::to_string(host.finalizeOnThisThread()));
      } else if (row.call == "initialize") {
        // Callbacks that would silence the module, had it taken them.
        const InitializationStructure none{};
        result->set_value(
            std::to_string(host.initializeOnThisThread(host::StandInHost::kStartUpXml, none)));
      } else {
        result->set_value(host.deliverOnThisThread(row.call));
      }
    };
    if (!row.logLine.empty()) {
      host.finalize();
      hook = {row.logLine, callNow};
      logHook = &hook;
      InitializationStructure callbacks = host::StandInHost::callbacks();
      callbacks.hostLogMessage = &logRunningTheHook;
      host.initialize(host::StandInHost::kStartUpXml, callbacks);
      return future;
    }
    if (row.asTheReplyIsReleased) {
      host.finalize();
      InitializationStructure callbacks = host::StandInHost::callbacks();
      callbacks.hostSendMessage = &sendHookingTheRelease;
      host.initialize(host::StandInHost::kStartUpXml, callbacks);
      onRelease = {row.request, callNow};
      releaseHook = &onRelease;
      return future;
    }
    if (row.forkHandler != ForkPhase::None) {
      EXPECT_TRUE(addTheForkHandlers());
      onFork = {row.forkHandler, callNow};
      forkHook = &onFork;
      return future;
    }
    auto hasBegun = std::make_shared<std::atomic<bool>>(false);
    host.setWatcher([row, callNow, hasBegun](const host::Request& request) {
      if (request.message == row.request && !hasBegun->exchange(true)) callNow();
    });
    return future;
  }

  support::Texts errorsLoggedAfterTheCall() const {
    support::Texts texts;
    const auto lines = host.logLines.all();
    for (auto line = lines.begin() + linesBefore; line != lines.end(); ++line) {
      if (line->level >= kErrorLevel) texts.push_back(line->text);
    }
    return texts;
  }

  std::atomic<std::size_t> linesBefore = 0;
  LogHook hook;
  ReleaseHook onRelease;
  ForkHook onFork;
};

TEST_P(CallInsideACallback, IsRefusedOnAnyThreadAndChangesNothing) {
  const CallInside& row = GetParam();
  const auto threads = entriesOf("/proc/self/task");
  auto result = callInside(row);
  signIn();
  const bool isOnTheWorker =
      row.request == "GetProxyCredentials" || row.forkHandler != ForkPhase::None;
  if (isOnTheWorker) desktop.send(host::Push{.id = "in hand"});

  ASSERT_EQ(result.wait_for(kPatience), std::future_status::ready) << "The call never returned.";
  host.setWatcher(nullptr);
  const std::string refusal =
      row.call == "SignInComplete" ? "Failure" : std::to_string(kRefusedInsideACallback);
  EXPECT_EQ(result.get(), refusal);
  EXPECT_THAT(errorsLoggedAfterTheCall(), ElementsAre(testing::HasSubstr(row.call)));
  if (row.signsOutFirst) {
    EXPECT_EQ(desktop.send(host::Push{.id = "after the sign-out"}), "Failure");
    signIn();
  } else if (isOnTheWorker) {
    ASSERT_TRUE(desktop.waitUntilHandled("in hand"));
    EXPECT_EQ(lastReportOn("in hand"), kLaunched);
  }
  carryOut({.id = "after the call"});
  EXPECT_EQ(lastReportOn("after the call"), kLaunched);
  EXPECT_THAT(exceptionsLogged(), IsEmpty());

  EXPECT_EQ(host.finalize(), 0);
  EXPECT_TRUE(eventually([&] { return entriesOf("/proc/self/task") == threads; }));
}

INSTANTIATE_TEST_SUITE_P(
    , CallInsideACallback,
    testing::Values(
        CallInside{"FinalizeOnTheWorker", "GetProxyCredentials", "finalize"},
        CallInside{"FinalizeOnTheFetch", "GetNotifications", "finalize"},
        CallInside{"FinalizeOnTheHostsThread", "GetUserProfileXml", "finalize"},
        CallInside{.name = "FinalizeInsideALogLine",
                   .call = "finalize",
                   .logLine = "Received signin complete event for NotificationManager..."},
        // A line of the utility library, logged on the host's thread while `initialize` reads the
        // settings.
        CallInside{
            .name = "FinalizeInsideALogLineOfTheUtilityLibrary",
            .call = "finalize",
            .logLine = "Error in initWithXMLString, error description - The document is empty"},
        CallInside{.name = "FinalizeAsTheReplyIsReleased",
                   .request = "GetUserProfileXml",
                   .call = "finalize",
                   .asTheReplyIsReleased = true},
        CallInside{.name = "FinalizeInAForkHandlerAsTheWorkerForks",
                   .call = "finalize",
                   .forkHandler = ForkPhase::Prepare},
        CallInside{.name = "FinalizeInAForkHandlerOnceTheWorkerHasForked",
                   .call = "finalize",
                   .forkHandler = ForkPhase::Parent},
        CallInside{"InitializeOnTheWorker", "GetProxyCredentials", "initialize"},
        CallInside{"InitializeOnTheFetch", "GetNotifications", "initialize"},
        CallInside{"InitializeOnTheHostsThread", "GetUserProfileXml", "initialize"},
        CallInside{.name = "InitializeInAForkHandlerAsTheWorkerForks",
                   .call = "initialize",
                   .forkHandler = ForkPhase::Prepare},
        CallInside{"SignInOnTheWorker", "GetProxyCredentials", "SignInComplete"},
        CallInside{"SignInOnTheFetch", "GetNotifications", "SignInComplete"},
        CallInside{"SignInOnTheHostsThread", "GetUserProfileXml", "SignInComplete"},
        CallInside{.name = "SignInInAForkHandlerOnceTheWorkerHasForked",
                   .call = "SignInComplete",
                   .forkHandler = ForkPhase::Parent},
        CallInside{"SignInAfterASignOutOnTheWorker", "GetProxyCredentials", "SignInComplete",
                   /*signsOutFirst=*/true},
        CallInside{"SignInAfterASignOutOnTheFetch", "GetNotifications", "SignInComplete",
                   /*signsOutFirst=*/true},
        CallInside{"SignInAfterASignOutOnTheHostsThread", "GetUserProfileXml", "SignInComplete",
                   /*signsOutFirst=*/true}),
    [](const testing::TestParamInfo<CallInside>& row) { return row.param.name; });

/// Where the host's answer to the first request of a name throws: in the send, once the host has
/// answered and freed its reply, or in the release of that reply.
enum class ThrowsIn { TheSend, TheRelease };
struct ThrowOnce {
  std::string request;
  ThrowsIn place = ThrowsIn::TheSend;
};
std::atomic<const ThrowOnce*> throwOnce = nullptr;

bool releaseThenThrow(const void* text) {
  hostsRelease.load()(text);
  throw std::runtime_error("from the host");
}

const char* sendThrowingOnce(const MessageStruct* record, ReleaseFunction* outRelease) {
  const char* reply = host::StandInHost::callbacks().hostSendMessage(record, outRelease);
  const ThrowOnce* once = throwOnce;
  if (!reply || !*outRelease || !once || once->request != record->message ||
      !throwOnce.compare_exchange_strong(once, nullptr)) {
    return reply;
  }
  if (once->place == ThrowsIn::TheRelease) {
    hostsRelease = *outRelease;
    *outRelease = &releaseThenThrow;
    return reply;
  }
  (*outRelease)(reply);
  throw std::runtime_error("from the host");
}

/// A request of a thread that sends: "GetProductInfo" and "getKRDClientID" (as the download's
/// request is made) come from the worker, "GetNotifications" from the fetch, and
/// "GetUserProfileXml" from the sign-in on the host's thread.
struct ThrowingRequest {
  std::string name;
  std::string request;

  friend void PrintTo(const ThrowingRequest& row, std::ostream* out) { *out << row.name; }
};

class AReleaseThatThrows : public Session, public testing::WithParamInterface<ThrowingRequest> {
 protected:
  ~AReleaseThatThrows() override { throwOnce = nullptr; }
};

TEST_P(AReleaseThatThrows, EndsAsASendThatThrows) {
  // The module ignores it, as the request is async; yet there is a reply to release.
  host.setReply("GetNotifications", "<notifications/>");
  struct Outcome {
    std::string signInReply;
    support::Texts errors;
    support::Texts reportsOnThePushInHand;
    support::Texts trayMessages;
  };
  std::vector<Outcome> outcomes;
  for (const ThrowsIn place : {ThrowsIn::TheSend, ThrowsIn::TheRelease}) {
    SCOPED_TRACE(place == ThrowsIn::TheSend ? "in the send" : "in the release");
    host.finalize();
    host.logLines.take();
    desktop.reports.take();
    desktop.expiredPushIds.take();
    takeTrayMessages();
    const ThrowOnce once{GetParam().request, place};
    throwOnce = &once;
    InitializationStructure callbacks = host::StandInHost::callbacks();
    callbacks.hostSendMessage = &sendThrowingOnce;
    host.initialize(host::StandInHost::kStartUpXml, callbacks);

    desktop.announceAssetServer(server.origin());
    Outcome& outcome = outcomes.emplace_back();
    outcome.signInReply = host.deliver("SignInComplete");
    desktop.send(host::Push{.id = "in hand"});
    ASSERT_TRUE(eventually([] { return !throwOnce.load(); })) << "Nothing threw.";
    signIn();
    carryOut({.id = "after the throw"});
    EXPECT_EQ(lastReportOn("after the throw"), kLaunched);
    outcome.errors = errorsLogged();
    outcome.reportsOnThePushInHand = reportsOn("in hand");
    outcome.trayMessages = takeTrayMessages();
  }
  EXPECT_EQ(outcomes[1].signInReply, outcomes[0].signInReply);
  EXPECT_EQ(outcomes[1].errors, outcomes[0].errors);
  EXPECT_EQ(outcomes[1].reportsOnThePushInHand, outcomes[0].reportsOnThePushInHand);
  EXPECT_EQ(outcomes[1].trayMessages, outcomes[0].trayMessages);
  EXPECT_EQ(host.finalize(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , AReleaseThatThrows,
    testing::Values(ThrowingRequest{"OnTheWorker", "GetProductInfo"},
                    ThrowingRequest{"OnTheWorkerAsItMakesTheDownloadsRequest", "getKRDClientID"},
                    ThrowingRequest{"OnTheFetch", "GetNotifications"},
                    ThrowingRequest{"OnTheHostsThreadDuringASignIn", "GetUserProfileXml"}),
    [](const testing::TestParamInfo<ThrowingRequest>& row) { return row.param.name; });

}  // namespace
