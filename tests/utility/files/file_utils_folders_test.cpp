#include <gtest/gtest.h>

#include <filesystem>

#include "platform/bundle.h"
#include "platform/file_attributes.h"
#include "platform/user.h"
#include "support/sandbox.h"
#include "utility/files/file_utils.h"

namespace fs = std::filesystem;
using support::homePath;
using support::scratchPath;
using TAVOUtils::FileUtils;

namespace {

/// Callers pass the types by number.
std::optional<std::string> folderOfType(int type) {
  std::string out = "stale";
  if (FileUtils::GetDirectoryPath(static_cast<FileUtils::PathType>(type), out)) return out;
  EXPECT_EQ(out, "stale") << type;
  return std::nullopt;
}

TEST(WellKnownFolders, HaveTheirNumbers) {
  const std::string support = "/Library/Application Support";
  const std::string userSupport = homePath() + support;
  const fs::path program = fs::read_symlink("/proc/self/exe");
  const std::map<int, std::string> folders = {
      {0, "/Applications"},
      {2, support},
      {3, support},
      {9, homePath()},
      {10, homePath("Documents")},
      {12, userSupport},
      {13, "/Users/Shared"},
      {15, "/tmp"},
      {16, program},
      {17, program.parent_path()},
      {18, support + "/Velor"},
      {19, userSupport + "/Velor"},
      {20, "/Users/Shared/Velor"},
      {21, support + "/Velor/TAVO"},
      {22, userSupport + "/Velor/TAVO"},
      {23, "/Users/Shared/Velor/TAVO"},
      {24, "/Applications/Utilities/Velor Application Manager/"},
      {25, support + "/Velor/TAVO/Marlo"},
      {26, userSupport + "/Velor/TAVO/Marlo"},
      {27, support + "/Velor/VelorApplicationManager/ZUBRefs"},
      {28, support + "/Velor/NUXRefs"},
      {29, support + "/Velor/Velor Desktop Common"},
      {30, "/Applications/Utilities/Velor Quorvane/"},
      {31, "/Library/Preferences"},
      {32, homePath("Library/Logs")}};
  for (int type = -1; type <= 40; ++type) {
    EXPECT_EQ(folderOfType(type).value_or("none"),
              folders.contains(type) ? folders.at(type) : "none");
  }
}

TEST(WellKnownFolders, CreateOnlyTheFolderThatIsLookedUp) {
  fs::create_directory(homePath("Library"));
  fs::permissions(homePath("Library"), fs::perms(0751));
  ASSERT_TRUE(folderOfType(22) && folderOfType(32));

  EXPECT_TRUE(fs::is_empty(homePath("Library/Application Support")));
  EXPECT_EQ(fs::status(homePath("Library/Logs")).permissions(), fs::perms(0700));
  EXPECT_EQ(fs::status(homePath("Library")).permissions(), fs::perms(0751));
}

TEST(WellKnownFolders, ReportAFailedLookup) {
  support::writeFile(homePath("Library"), "in the way");
  support::writeFile(homePath("Documents"), "in the way");
  for (const int type : {10, 12, 19, 22, 26, 32}) EXPECT_EQ(folderOfType(type), std::nullopt);
}

TEST(WellKnownFolders, AreMadeByTheConsoleUserWhenTheProcessMaySwitch) {
  const platform::UserId self = platform::effectiveUserId();
  const platform::User visitor{.id = self + 1, .homeFolder = scratchPath("visitor")};
  fs::create_directory(visitor.homeFolder);
  fs::permissions(visitor.homeFolder, fs::perms::all);
  platform::setConsoleUser(visitor);

  const bool maySwitch = self == 0;
  const std::string home = maySwitch ? visitor.homeFolder : homePath();
  for (const auto& [type, name] : {std::pair{10, "/Documents"}, {32, "/Library/Logs"}}) {
    ASSERT_EQ(folderOfType(type), home + name);
    EXPECT_EQ(platform::attributesOf(home + name)->owner.user, maySwitch ? visitor.id : self);
    EXPECT_EQ(platform::effectiveUserId(), self);
  }
  EXPECT_EQ(folderOfType(9), homePath());
}

TEST(WellKnownFolders, TakeABundleForTheProgramInIt) {
  EXPECT_EQ(platform::bundleAround("/Applications/Host.app/Contents/MacOS/host"),
            "/Applications/Host.app");
  EXPECT_EQ(platform::bundleAround("/opt/host/bin/host"), std::nullopt);
}

}  // namespace
