// What the loaded library cannot show: the module is linked in, so that a test can speed its clock
// up and replace its tools.

#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/clock.h"
#include "platform/system_tools.h"
#include "platform/user.h"
#include "push_to_desktop/push_to_desktop_manager.h"
#include "support/push_scene.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using host::xml::textOf;
using support::eventually;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

// Gives each test a signed-in host whose requests it can answer, so that the worker can be caught
// at a known moment: a responder or watcher runs while the worker waits for the reply. Slowing
// down, failing or signing out is done from inside such a request, not after a guessed delay.
class Worker : public testing::Test, public support::PushScene {
 protected:
  Worker() : PushScene(host::EntryPoints{&::initialize, &::processMessage, &::finalize}) {
    // Has to come before the sign-in, which sets the worker going.
    platform::replaceSystemTool(platform::SystemTool::Opener, OPENER_PATH);
    signIn();
  }

  /// Not before it is needed: it also shortens the time-outs of a download.
  static void hurry() { platform::Clock::setSpeed(100); }

  /// Lets `action` run inside each request of that name.
  void during(const std::string& message, const std::function<void()>& action) {
    // The action is copied into the responder, since it runs long after this call has returned.
    // Whatever it captures by reference must live until then. The usual reply to that message is
    // replaced by "true".
    host.setResponder(message, [action](const host::Request&) {
      action();
      return "true";
    });
  }

  /// Lets `spoil` at the folder of the first download, just before that begins.
  void onceTheFolderExists(const std::function<void(const fs::path&)>& spoil) {
    during("GetProxyCredentials", [spoil] {
      // Takes the first entry without a check, so the download's folder must already exist and be
      // the only one there.
      spoil(fs::directory_iterator(downloadsFolder())->path());
      // Comes last, so the spoiling itself is done at normal speed and only the waits that follow
      // are shortened.
      hurry();
    });
  }

  /// From now on new notifications name a server that refuses connections.
  void loseNetwork() {
    host.setReply("IsOnline", "false");
    desktop.signIn("https://" + closedPort.address());
    hurry();
  }

  /// Unlike a sign-in, this does not resume the worker.
  void regainNetwork() {
    // The clock goes back to normal first, or the next download would run with shortened
    // time-outs.
    platform::Clock::setSpeed(1);
    desktop.announceAssetServer(server.origin());
  }

  /// Root gives up its rights until the test ends.
  void becomeAnOrdinaryUser() {
    // Any other user is already without special rights, so there is nothing to give up.
    if (platform::realUserId() != 0) return;
    // The console user is set only while the scope is created, which takes on that identity. It is
    // cleared afterwards so that the code under test does not find a console user.
    platform::setConsoleUser({{.id = 4711}});
    notAsRoot.emplace();
    platform::setConsoleUser(std::nullopt);
  }

  const support::Port closedPort;
  // As a member it is destroyed before the PushScene base, so root's rights are back when the
  // scene is cleared away.
  std::optional<platform::ConsoleUserScope> notAsRoot;
};

TEST_F(Worker, NeedsNoRightsOfRoot) {
  platform::replaceSystemTool(platform::SystemTool::Opener, "/bin/true");
  // What the fixture created may belong to root. It has to be opened up now, because an ordinary
  // user could no longer change these permissions.
  for (const auto& entry : fs::recursive_directory_iterator(support::scratchPath())) {
    fs::permissions(entry, fs::perms::all);
  }
  becomeAnOrdinaryUser();

  carryOut({});

  EXPECT_EQ(lastReportOn("push-1"), kLaunched);
  EXPECT_TRUE(support::readFile(downloadedFiles().at(0)) == asset);
}

TEST_F(Worker, WaitsForTheUserWhenThereIsNoNetwork) {
  // Both answers, the second despite its name, must make the worker try again.
  for (const std::string answer : {"NoNetworkErrorRetry", "NoNetworkErrorRetryCancel"}) {
    SCOPED_TRACE(answer);
    loseNetwork();
    // Forgets the requests of the round before, so that the count of PostNotifications below is
    // that of this round.
    host.requests.take();
    // The first fails before it needs the network.
    desktop.send(
        std::vector<host::Push>{{.id = answer + "1", .name = "..", .timestamp = "9000000000001"},
                                {.id = answer + "2", .timestamp = "9000000000002"},
                                {.id = answer + "3", .timestamp = "9000000000003"}});

    const auto alert = host.waitForRequest("ShowAlert");
    ASSERT_TRUE(alert);
    const auto field = [&](const char* name) { return textOf(alert->xmlData, name); };
    EXPECT_EQ(field("visibilityState"), "no_network");
    EXPECT_EQ(field("showIcon"), "true");
    EXPECT_EQ(field("iconType"), "warn");
    EXPECT_EQ(field("isModal"), "true");
    EXPECT_EQ(field("onActionMessage"), "NoNetworkErrorRetry");
    // Thirty seconds on the hastened clock, in which the worker must neither try again nor turn to
    // the third notification. Either would add a report to the two there are.
    platform::Clock::sleepFor(30s);
    EXPECT_THAT(host.requestsNamed("PostNotifications"), SizeIs(2));
    EXPECT_EQ(lastReportOn(answer + "2"), "DOWNLOADING_ASSET INPROGRESS");

    // The network has to be back before the answer arrives, because the answer sets off the next
    // attempt at once.
    regainNetwork();
    host.deliver(answer);

    ASSERT_TRUE(desktop.waitUntilHandled(answer + "3"));
    // The notification that had to wait is finished before the third one, so their order is kept.
    EXPECT_THAT(desktop.expiredPushIds.take(),
                ElementsAre(answer + "1", answer + "2", answer + "3"));
    EXPECT_EQ(lastReportOn(answer + "2"), kLaunched);
    EXPECT_THAT(takeTrayMessages(), SizeIs(1));
  }
}

TEST_F(Worker, HeedsAnAnswerThatComesWhileTheAlertIsStillOpen) {
  loseNetwork();
  // The answer arrives before the request for the alert has returned. A worker that began to
  // listen only afterwards would miss it and wait for good.
  during("ShowAlert", [&] {
    regainNetwork();
    host.deliver("NoNetworkErrorRetry");
  });

  carryOut({});

  EXPECT_EQ(lastReportOn("push-1"), kLaunched);
}

TEST_F(Worker, DoesNotAskTheUserWhenOnlyTheServerIsGone) {
  loseNetwork();
  // Must follow loseNetwork, which sets this reply to "false". Now the computer is online and only
  // the server refuses connections, so waiting for the user would not help.
  host.setReply("IsOnline", "true");

  carryOut({});

  EXPECT_THAT(lastReportOn("push-1"), StartsWith("DOWNLOADING_ASSET ERROR GENERIC_ERROR"));
  EXPECT_THAT(host.requestsNamed("ShowAlert"), IsEmpty());
}

TEST_F(Worker, LeavesNothingOfOneUserForTheNext) {
  const std::pair<const char*, std::function<void()>> signOuts[] = {
      {"on the host's thread",
       [&] {
         // Only the beginning of the sign-out is awaited here. This code runs inside a request of
         // the worker, so it must return before the worker can stop.
         host.post("SignedOut");
         EXPECT_TRUE(eventually([] { return !PushToDesktopManager::find()->CanContinueThread(); }));
       }},
      {"on the worker's own thread, as from a nested event loop",
       [] { PushToDesktopManager::find()->processIncomingMessage("SignedOut", ""); }},
  };
  for (const auto& [where, signOut] : signOuts) {
    SCOPED_TRACE(where);
    loseNetwork();
    // Becomes true once the sign-out has begun, so the test does not sign in the second user too
    // early.
    std::atomic<bool> isSignedOut = false;
    // The worker puts its message back after the alert, when the sign-out has begun.
    during("ShowAlert", [&, signOut = signOut] {
      signOut();
      isSignedOut = true;
    });
    desktop.send(host::Push{.id = "first user's"});
    ASSERT_TRUE(eventually([&] { return isSignedOut.load(); }));

    regainNetwork();
    host.deliver("SignInComplete");
    carryOut({.id = "second user's"});

    // The first user's notification had been put back for another attempt. It must have vanished
    // with the sign-out, even though the network works again.
    EXPECT_THAT(desktop.expiredPushIds.take(), ElementsAre("second user's"));
  }
}

TEST_F(Worker, GoesOnAfterAnException) {
  const auto fail = [] { throw std::runtime_error("from the host"); };
  during("GetNotifications", fail);
  // The network returns before the exception is thrown, so the notifications after this one can
  // succeed without a further alert.
  during("ShowAlert", [&] {
    regainNetwork();
    fail();
  });
  loseNetwork();

  // The timestamps put "throws" first, so the exception strikes while another notification of the
  // same message is still waiting.
  desktop.send(std::vector<host::Push>{{.id = "throws", .timestamp = "9000000000001"},
                                       {.id = "same message", .timestamp = "9000000000002"}});
  carryOut({.id = "next message"});

  // Only the notification that met the exception is lost. The rest of its message and the next
  // message are carried out.
  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("same message", "next message"));
}

void failingLog(int /*level*/, const char* /*module*/, const char* /*component*/,
                const char* /*tagA*/, const char* /*tagB*/, const char* format, ...) {
  // Looks at the format and not at the finished text, so the further arguments need not be read. A
  // line starting with "Invalid URI" raises the first exception, and one starting with
  // "Exception", written while that is being handled, raises another.
  const std::string_view text = format;
  if (text.starts_with("Invalid URI") || text.starts_with("Exception")) throw std::bad_alloc();
}

TEST_F(Worker, GoesOnWhenEvenTheLogOfAnExceptionThrows) {
  InitializationStructure callbacks = host::StandInHost::callbacks();
  callbacks.hostLogMessage = &failingLog;
  host.initialize(host::StandInHost::kStartUpXml, callbacks);

  // The relative URI is what leads to the "Invalid URI" line. The next notification has a usable
  // one and must go through.
  desktop.send(host::Push{.id = "throws", .uri = "relative"});
  carryOut({.id = "next"});

  EXPECT_THAT(desktop.expiredPushIds.all(), ElementsAre("next"));
}

TEST_F(Worker, AsksFiftyTimesForAToken) {
  // The CDATA section is left open on purpose. The token can be seen in the text, but a reply that
  // breaks off there must not be taken as an answer.
  const std::string profile = std::string("<profileData><AccessToken><![CDATA[") + kToken;
  std::atomic<int> asked = 0;
  host.setResponder("GetUserProfileXml", [&](const host::Request&) {
    // Odd attempts get the broken reply and even ones an empty token. The first notification uses
    // up attempts 1 to 50. The second fails from 51 to 99 and gets its token at 100, which is its
    // own fiftieth, so the last permitted attempt still counts.
    if (++asked < 100) return asked % 2 ? profile : "<profileData><AccessToken/></profileData>";
    // The waits are over and a real download follows, which needs its full time-outs.
    platform::Clock::setSpeed(1);
    return profile + "]]></AccessToken></profileData>";
  });
  hurry();

  carryOut({.id = "never"});
  EXPECT_EQ(asked, 50);
  EXPECT_EQ(lastReportOn("never"), "DOWNLOADING_ASSET ERROR GENERIC_ERROR 0");
  // Without a token the asset server must not be contacted at all.
  EXPECT_THAT(server.requests(), IsEmpty());

  carryOut({.id = "at last"});
  EXPECT_EQ(lastReportOn("at last"), kLaunched);
}

TEST_F(Worker, LogsASignOutDuringTheWaitForATokenAsAStop) {
  std::atomic<int> asked = 0;
  // Kept outside the responder, so that the test can wait for the end of the sign-out after the
  // responder has returned.
  std::future<void> signedOut;
  std::atomic<bool> hasSignedOut = false;
  host.setResponder("GetUserProfileXml", [&](const host::Request&) {
    // The third request comes in the middle of the repeated attempts. The responder replies only
    // when the stop has been requested, so the worker is sure to find it on its return.
    if (++asked == 3) {
      signedOut = host.post("SignedOut");
      EXPECT_TRUE(
          eventually([] { return PushToDesktopManager::find()->stopToken().stop_requested(); }));
      hasSignedOut = true;
    }
    return "<profileData><AccessToken/></profileData>";
  });

  desktop.send(host::Push{});
  // The responder assigns signedOut on another thread. Waiting for the flag, which is set after
  // that, makes it right to use the future below.
  ASSERT_TRUE(eventually([&] { return hasSignedOut.load(); }));
  signedOut.wait();

  support::Texts failures;
  // Being stopped is not a failure, so no line may say "failed"; the log tells of a download
  // broken off instead.
  for (const host::LogLine& line : host.logLines.all()) {
    if (line.text.find("failed") != std::string::npos) failures.push_back(line.text);
  }
  EXPECT_THAT(failures, IsEmpty());
  EXPECT_TRUE(host.waitForLogLine("the download was broken off"));
}

TEST_F(Worker, TellsTheSenderThatTheFolderMayNotBeWritten) {
  onceTheFolderExists([&](const fs::path& folder) {
    // The permissions are changed while the rights to do so are still there. Giving up root is
    // needed as well, because root may write to a folder whatever its permissions say.
    fs::permissions(folder, fs::perms{0555});
    becomeAnOrdinaryUser();
  });

  carryOut({});

  EXPECT_EQ(lastReportOn("push-1"), "DOWNLOADING_ASSET ERROR DISK_PERMISSION_ERROR 13");
  EXPECT_THAT(takeTrayMessages(), ElementsAre(StartsWith("Unable to download file.")));
}

TEST_F(Worker, TellsTheSenderThatTheDiskIsFull) {
  // That volume has no free space, and not even root may write this file.
  onceTheFolderExists([](const fs::path& folder) {
    // The link must bear the very name that the download writes to, the asset's name with this
    // ending. Under any other name it would be ignored and the download would succeed.
    fs::create_symlink("/proc/sys/kernel/ostype", folder / "picture.png.zubdownload");
  });

  carryOut({});

  EXPECT_EQ(lastReportOn("push-1"), "DOWNLOADING_ASSET ERROR DISK_SPACE_ERROR 10020");
  EXPECT_THAT(takeTrayMessages(), ElementsAre(StartsWith("Unable to download file.")));
}

TEST_F(Worker, LaunchesOnceTheAppsPanelIsReadyAndTheInstallationIsAtRest) {
  // The older version can be launched in all replies, but its path is /bin/false. The worker must
  // not fall back on it while the newest version is not ready.
  const auto installed = [](const std::string& newest) {
    return "<output><status>success</status><appInfoList><appInfo><version>2</version>" + newest +
           "</appInfo><appInfo><version>1</version><appLaunchPath>/bin/false</appLaunchPath>"
           "</appInfo></appInfoList></output>";
  };
  // The first reply says that the panel is not ready, the second that version 2 is still active,
  // and only the third gives its path. The worker has to ask again after each of the first two.
  const std::vector<std::string> replies = {"<output><reason>NotInitalized</reason></output>",
                                            installed("<isActive/>"),
                                            installed("<appLaunchPath>/bin/true</appLaunchPath>")};
  std::atomic<int> asked = 0;
  host.setResponder("GetProductInfo", [&](const host::Request&) {
    // The download is over by the time this is asked, so only the waits between the attempts get
    // shorter.
    hurry();
    // A fourth request would make at() throw, so the worker has to stop asking once it has a path.
    return replies.at(asked++);
  });
  const std::string opener = writeProduct("opener");
  platform::replaceSystemTool(platform::SystemTool::Opener, opener);

  carryOut({});

  EXPECT_THAT(argumentsOf(opener), ElementsAre("-a", "/bin/true", downloadedFiles().at(0)));
  EXPECT_THAT(reportsOn("push-1"), SizeIs(5));
}

TEST_F(Worker, GivesUpALaunchAfterThreeHundredAttempts) {
  host.setResponder("GetProductInfo", [](const host::Request&) {
    // Set here and not at the start, because the download before it needs the normal clock.
    platform::Clock::setSpeed(1000);
    return "<output><reason>NotInitalized</reason></output>";
  });

  carryOut({});

  // The number of attempts is limited even though the reply never says that the product is
  // missing.
  EXPECT_THAT(host.requestsNamed("GetProductInfo"), SizeIs(300));
  EXPECT_EQ(lastReportOn("push-1"), "PROCESSING_ASSET ERROR");
  EXPECT_THAT(takeTrayMessages(), ElementsAre(StartsWith("Unable to open file.")));
}

TEST_F(Worker, StartsNoProductOnceASignOutHasBegun) {
  // Any attempt to start a product is logged, before the worker goes on.
  platform::replaceSystemTool(platform::SystemTool::Opener, support::scratchPath("missing"));
  const auto hasStopBegun = [] {
    return PushToDesktopManager::find()->stopToken().stop_requested();
  };
  // In the first case the sign-out is handled within the request itself, on the same thread. In
  // the second it comes from another thread while the worker waits for the reply.
  const struct {
    const char* from;
    std::function<void()> signOut;
  } cases[] = {
      {"inside the answer", [&] { host.deliverOnThisThread("SignedOut"); }},
      {"the host's thread",
       [&] {
         host.post("SignedOut");
         EXPECT_TRUE(eventually(hasStopBegun));
       }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.from);
    signIn();
    host.requests.take();
    std::atomic<bool> hasSignedOut = false;
    // A watcher returns nothing, so the host still gives its usual reply and the worker learns of
    // a product it could start.
    host.setWatcher([&](const host::Request& request) {
      // exchange returns the old value, so only the first request signs out, however many follow.
      if (request.message == "GetProductInfo" && !hasSignedOut.exchange(true)) row.signOut();
    });

    // With two targets there are two chances to go wrong: starting the first product after the
    // reply, and asking about the second.
    desktop.send(host::Push{.otherPayload = R"({"id": "two products", "asset": {"uri": "/a"},
        "targets": [{"type": "appLaunch", "target": {"identifier": "VIEW"}},
                    {"type": "appLaunch", "target": {"identifier": "VIEW"}}]})"});
    ASSERT_TRUE(eventually([&] { return hasSignedOut.load(); }));
    host.deliver("SignedOut");
    // The watcher refers to variables of this round, so it must be gone before the round ends.
    host.setWatcher(nullptr);

    support::Texts starts;
    for (const host::LogLine& line : host.logLines.take()) {
      if (line.text.find("open command utility") != std::string::npos) starts.push_back(line.text);
    }
    EXPECT_THAT(starts, IsEmpty());
    EXPECT_THAT(host.requestsNamed("GetProductInfo"), SizeIs(1));
    // The notification stays as it was: no error is reported, it is not marked as expired, and the
    // user is told nothing.
    EXPECT_EQ(lastReportOn("push-1"), "PROCESSING_ASSET INPROGRESS");
    EXPECT_THAT(desktop.expiredPushIds.take(), IsEmpty());
    EXPECT_THAT(takeTrayMessages(), IsEmpty());
    desktop.reports.take();
  }
}

TEST_F(Worker, ReportsAnOpenerThatIsMissingOrCannotBeStarted) {
  // The second file exists but has no execute permission. The opener's path also serves as the
  // notification's id, which keeps the reports of the two rounds apart.
  for (const std::string& opener :
       {support::scratchPath("missing"), support::writeFile(support::scratchPath("text"), "")}) {
    platform::replaceSystemTool(platform::SystemTool::Opener, opener);
    carryOut({.id = opener});
    EXPECT_EQ(lastReportOn(opener), "PROCESSING_ASSET ERROR PRODUCT_LAUNCH_ERROR 0");
  }
}

}  // namespace
