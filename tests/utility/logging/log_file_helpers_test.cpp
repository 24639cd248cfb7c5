/*
 * Covers the helpers that edit log paths, find folders and copy files. The path edits run from one
 * table, while the others work on real files in the sandbox's home and scratch folders. Failures
 * matter as much as results: a helper that returns false must leave its output, or the source
 * file, as it was.
 */
#include "utility/logging/log_file_helpers.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>

#include "platform/user.h"
#include "support/bytes.h"
#include "support/sandbox.h"

namespace fs = std::filesystem;
using support::homePath;
using support::readFile;
using support::scratchPath;
using support::writeFile;
using testing::MatchesRegex;

namespace {

TEST(LogFileHelpers, EditPathText) {
  using Edit = bool (*)(std::string&);
  // Lambdas without captures convert to the plain function pointer, so helpers with different
  // parameters fit the same table.
  const Edit append = [](std::string& path) { return tavo::appendPath(path, "/b/"); };
  const Edit change = [](std::string& path) { return tavo::changeFileExtension(path, "trace"); };
  // The same string is input and output here, so the helper must cope with overwriting what it
  // reads.
  const Edit extension = [](std::string& path) { return tavo::getFileExtension(path, path); };
  const Edit baseName = [](std::string& path) { return tavo::getFilePathBaseName(path, path); };
  // An empty "after" means that the edit must return false and keep the path. A dot in a folder
  // name is no extension to replace: "/a.b/KWT" becomes "/a.b/KWT.trace".
  const struct {
    Edit edit;
    std::string before;
    std::optional<std::string> after;
  } rows[] = {
      {append, "/a//", "/a/b"},
      {append, "/", "/b"},
      {append, "", "/b"},
      {tavo::removeLastPathComponent, "/a/b", "/a"},
      {tavo::removeLastPathComponent, "/a", "/"},
      {change, "/x/KWT.1.log", "/x/KWT.1.trace"},
      {change, "/a.b/KWT", "/a.b/KWT.trace"},
      {change, "", std::nullopt},
      {extension, "/a.b/c", "b/c"},
      {extension, "/a/c", std::nullopt},
      {baseName, "/a/b//", "b"},
      {baseName, "", "."},
  };
  for (const auto& row : rows) {
    std::string path = row.before;
    EXPECT_EQ(row.edit(path), row.after.has_value()) << row.before;
    EXPECT_EQ(path, row.after.value_or(row.before));
  }
}

TEST(LogFileHelpers, PutTheTimeStampBeforeTheExtensionIfThereIsOne) {
  const auto stamped = [](std::string path) {
    // A failed call gives "", which neither pattern matches, so it cannot pass unnoticed.
    return tavo::appendTimeStampToFile(path) ? path : "";
  };
  const std::string stamp = " [0-9]{4}(-[0-9]{2}){2} [0-9]{2}(-[0-9]{2}){2}";
  EXPECT_THAT(stamped("/x/KWT.log"), MatchesRegex("/x/KWT" + stamp + "\\.log"));
  EXPECT_THAT(stamped("/a.b/KWT"), MatchesRegex("/a\\.b/KWT" + stamp));
}

TEST(LogFileHelpers, CreateThePrivateLogsFolder) {
  std::string logs;
  ASSERT_TRUE(tavo::getTempPath(logs));
  EXPECT_EQ(logs, homePath("Library/Logs"));
  EXPECT_EQ(fs::status(logs).permissions(), fs::perms::owner_all);
}

TEST(LogFileHelpers, FindTheConsoleUsersHomeOnlyWithTheRightToBecomeThatUser) {
  const auto self = platform::effectiveUserId();
  fs::create_directory(scratchPath("other"));
  // The console user gets an id other than the test's own, so reaching that home needs a switch of
  // user, which only root may make. Otherwise the call fails and the string keeps its value. The
  // last check makes sure that the switch was undone.
  platform::setConsoleUser({{.id = self + 1, .homeFolder = scratchPath("other")}});

  std::string home = "unchanged";
  EXPECT_EQ(tavo::getUserFolder(home), self == 0);
  EXPECT_EQ(home, self == 0 ? scratchPath("other") : "unchanged");
  EXPECT_EQ(platform::effectiveUserId(), self);
}

TEST(LogFileHelpers, CopyEveryByteOverAnOlderFile) {
  for (const std::size_t size : {0, 65'536, 100'000}) {
    const std::string content = support::randomBytes(size);
    // The copy starts with other content, so the size 0 shows that old bytes are removed even when
    // nothing is written.
    const auto copy = writeFile(scratchPath("copy"), "older");
    EXPECT_TRUE(tavo::copyContentOfFileToFile(writeFile(scratchPath("source"), content), copy));
    EXPECT_TRUE(readFile(copy) == content) << size;
  }
}

TEST(LogFileHelpers, ReportACopyThatFails) {
  const auto source = writeFile(scratchPath("source"), "content");
  EXPECT_FALSE(tavo::copyContentOfFileToFile(scratchPath("missing"), scratchPath("copy")));
  EXPECT_FALSE(fs::exists(scratchPath("copy")));
  // A folder can be opened for reading, but reading it as a file fails.
  EXPECT_FALSE(tavo::copyContentOfFileToFile(homePath(), scratchPath("copy"))) << "read error";
  EXPECT_FALSE(tavo::copyContentOfFileToFile(source, "/dev/full")) << "write error";
  // Emptying the target first would destroy the source here, so the content is checked again
  // afterwards.
  EXPECT_FALSE(tavo::copyContentOfFileToFile(source, source));
  EXPECT_EQ(readFile(source), "content");
}

}  // namespace
