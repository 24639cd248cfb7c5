#include <dlfcn.h>
#include <gmock/gmock.h>

#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "host/stand_in_host.h"
#include "platform/process.h"

using host::StandInHost;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

extern "C" const char* sendFromC(decltype(&processMessage) process, const char* name,
                                 const char* payload, ReleaseFunction* outRelease);

namespace {

bool libraryIsLoaded() {
  void* handle = ::dlopen(MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle;
}

std::vector<std::string> takeRequestNames(StandInHost& host) {
  std::vector<std::string> names;
  for (const host::Request& request : host.requests.take()) names.push_back(request.message);
  return names;
}

TEST(Library, ExportsOnlyItsPublicSymbols) {
  std::string listing;
  ASSERT_EQ(
      platform::runProgram(
          NM_PATH, {"-D", "--defined-only", "--demangle", "--format=just-symbols", MODULE_PATH},
          &listing),
      0);
  std::set<std::string> symbols;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) symbols.insert(line);

  EXPECT_THAT(symbols, ElementsAre("PlatformLock::PlatformLock()", "PlatformLock::acquireLock()",
                                   "PlatformLock::deleteLock()", "PlatformLock::freeLock()",
                                   "PlatformLock::init()", "PlatformLock::~PlatformLock()",
                                   "finalize", "initialize", "processMessage"));
}

TEST(Library, WorksFromInitializeToFinalizeAsOftenAsTheHostLikes) {
  StandInHost host(MODULE_PATH);
  EXPECT_EQ(host.deliver("SignInComplete"), "");
  for (int life = 0; life < 2; ++life) {
    EXPECT_EQ(host.initialize(), 0);
    EXPECT_EQ(host.initialize(), 0);
    EXPECT_THAT(
        takeRequestNames(host),
        ElementsAre("GetLocalConfigXmlPath", "LocalizeData", "LocalizeData", "LocalizeData",
                    "LocalizeData", "LocalizeData", "LocalizeData", "GetApplicationVersion"));

    EXPECT_EQ(host.deliver("SignInComplete"), "Success");
    host.post("%s%n");
    EXPECT_EQ(host.waitForLogLine("%s%n"),
              (host::LogLine{20, "NotificationManager", "ProcessMessageManager", "MethodNotFound",
                             "", "WARN: %s%n message is not defined"}));
    EXPECT_EQ(host.finalize(), 0);
    host.requests.take();
    host.logLines.take();
  }
}

TEST(Library, UndoesAStartThatThrows) {
  StandInHost host(MODULE_PATH);
  host.setResponder("GetLocalConfigXmlPath", [](const auto&) -> std::string { throw 42; });
  EXPECT_EQ(host.initialize(), 0);
  EXPECT_EQ(host.deliver("SignInComplete"), "Success");
  EXPECT_THAT(takeRequestNames(host), ElementsAre("GetLocalConfigXmlPath"));

  host.setReply("GetLocalConfigXmlPath", std::nullopt);
  host.initialize();
  host.deliver("SignInComplete");
  EXPECT_THAT(takeRequestNames(host), Contains("RegisterObservers"));
}

TEST(Library, UnloadsAfterFinalizeWhileTheHostsThreadLivesOn) {
  for (int life = 0; life < 2; ++life) {
    std::jthread([] {
      {
        const host::ModuleLibrary library(MODULE_PATH);
        const host::EntryPoints module = library.entryPoints();
        InitializationStructure callbacks = StandInHost::callbacks();
        ReleaseFunction release = nullptr;
        module.initialize(StandInHost::kStartUpXml, &callbacks);
        EXPECT_STREQ(sendFromC(module.processMessage, "SignInComplete", "", &release), "Success");
        module.finalize("");
        EXPECT_TRUE(libraryIsLoaded());
      }
      EXPECT_FALSE(libraryIsLoaded());
    }).join();
  }
}

TEST(Library, RefusesNullArguments) {
  const host::ModuleLibrary library(MODULE_PATH);
  const host::EntryPoints module = library.entryPoints();
  StandInHost host(module);
  InitializationStructure callbacks = StandInHost::callbacks();
  EXPECT_EQ(module.initialize(nullptr, &callbacks), 0);
  EXPECT_EQ(module.initialize("", nullptr), 0);
  EXPECT_EQ(host.deliver("SignedOut"), "");
  EXPECT_THAT(host.logLines.take(), IsEmpty());

  host.initialize();
  host.logLines.take();
  ReleaseFunction release = [](const void*) { return true; };
  EXPECT_STREQ(module.processMessage(nullptr, &release), "InvalidArguments");
  EXPECT_EQ(release, nullptr);
  EXPECT_STREQ(sendFromC(module.processMessage, "SignedOut", nullptr, &release),
               "InvalidArguments");
  EXPECT_STREQ(sendFromC(module.processMessage, "SignedOut", "", nullptr), "InvalidArguments");
  EXPECT_EQ(module.finalize(nullptr), 0);
  EXPECT_THAT(host.logLines.take(), IsEmpty());
}

TEST(Library, RunsInAHostWithoutCallbacksUntilASecondInitializeBringsSome) {
  StandInHost host(MODULE_PATH);
  EXPECT_EQ(host.initialize("not XML", InitializationStructure{}), 0);
  EXPECT_EQ(host.deliver("TimestampDrift", "not XML"), "Success");
  EXPECT_THAT(host.logLines.all(), IsEmpty());

  host.initialize();
  EXPECT_EQ(host.deliver("onOSTrayAction", "not XML"), "Failure");
  EXPECT_EQ(host.logLines.all().back().module, "TAVOUtils");
}

}  // namespace
