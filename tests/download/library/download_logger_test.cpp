#include "download/library/download_logger.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "download/download_log.h"
#include "platform/file_attributes.h"
#include "platform/user.h"
#include "support/sandbox.h"

namespace fs = std::filesystem;

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

namespace {

bool isLogOpen() {
  std::error_code gone;
  return std::ranges::any_of(fs::directory_iterator("/proc/self/fd"), [&](const auto& descriptor) {
    return fs::read_symlink(descriptor, gone) == support::downloadLogPath();
  });
}

TEST(DownloadLogger, WritesFromInfoUpAndKeepsNothingOpenAfterItsRelease) {
  downloadLog::trace("too fine");
  downloadLog::info("number %d", 1);
  downloadLog::warn("text %s", std::string("%n"));
  EXPECT_TRUE(isLogOpen());
  releaseDownloadLogger();
  releaseDownloadLogger();
  EXPECT_FALSE(isLogOpen());
  downloadLog::error("opened again");

  const std::string log = support::downloadLogText();
  EXPECT_THAT(log, ContainsRegex(R"(\[INFO\].*number 1\s.*\[WARN\].*text %n\s.*\[ERROR\].*again)"));
  EXPECT_THAT(log, Not(HasSubstr("too fine")));
}

TEST(DownloadLogger, LosesNoLineWhileOtherDownloadsBeginAndEnd) {
  constexpr int kThreads = 4;
  constexpr int kLines = 100;
  std::vector<std::jthread> downloads;
  for (int i = 0; i < kThreads; ++i) {
    downloads.emplace_back([] {
      for (int line = 1; line <= kLines; ++line) {
        downloadLog::info("#");
        if (line % 10 == 0) releaseDownloadLogger();
      }
    });
  }
  downloads.clear();

  EXPECT_FALSE(isLogOpen());
  EXPECT_EQ(std::ranges::count(support::downloadLogText(), '#'), kThreads * kLines);
}

TEST(DownloadLogger, GivesItsFoldersToTheConsoleUser) {
  const std::string home = support::scratchPath("console");
  fs::create_directories(home + "/Library/Logs/Quorvane");
  fs::permissions(home + "/Library/Logs/Quorvane", fs::perms::owner_all);
  const platform::Owner own = platform::attributesOf(home)->owner;
  const platform::Owner user = own.user == 0 ? platform::Owner{4711, 4712} : own;
  platform::setConsoleUser({{.id = user.user, .groupId = user.group, .homeFolder = home}});

  downloadLog::info("hello");

  EXPECT_EQ(platform::effectiveUserId(), own.user);
  std::string folder = home + "/Library/Logs";
  for (const char* name : {"/Quorvane", "/QVN", "/VelorDownload"}) {
    folder += name;
    EXPECT_EQ(platform::attributesOf(folder).value().owner, user) << folder;
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms{0755}) << folder;
  }
  EXPECT_THAT(support::readFile(folder + "/KWT.log"), HasSubstr("hello"));
}

TEST(DownloadLogger, StaysSilentWhenItsFolderCannotBeMade) {
  support::writeFile(support::homePath("Library"), "in the way");
  downloadLog::error("lost");
  EXPECT_NE(getDownloadLogger(), nullptr);
  EXPECT_EQ(support::readFile(support::homePath("Library")), "in the way");
}

TEST(DownloadLogger, TakesTheSecretsOutOfAUrl) {
  const std::pair<std::string, std::string> rows[] = {
      {"https://host:81/a/icon@2x.png", "https://host:81/a/icon@2x.png"},
      {"https://me:p@ss@host/a?signature=1/2#3", "https://host/a"},
      {"me:pass@host#token", "host"},
      {"/temp/a?to=https://other/b", "/temp/a"},
      {"", ""},
  };
  for (const auto& [url, logged] : rows) EXPECT_EQ(downloadLog::withoutSecrets(url), logged);
}

}  // namespace
