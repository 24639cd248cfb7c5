#include "utility/files/file_utils.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "platform/file_attributes.h"
#include "platform/system_tools.h"
#include "support/bytes.h"
#include "support/captured_log.h"
#include "support/eventually.h"
#include "support/sandbox.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using platform::SystemTool;
using support::readFile;
using TAVOUtils::FileUtils;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

/// A plain file that opens, and cannot be read from its start.
constexpr const char* kUnreadableFile = "/proc/self/mem";

/// Works in an empty folder, so that paths are short.
class Files : public testing::Test {
 protected:
  Files() {
    fs::create_directory(support::scratchPath("files"));
    fs::current_path(support::scratchPath("files"));
  }
  ~Files() override { fs::current_path(previousFolder); }

  static void write(const std::string& path, std::string_view bytes = "") {
    support::writeFile(fs::absolute(path), bytes);
  }

  static std::vector<std::string> everything() {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
      paths.push_back(entry.path().native().substr(2));
    }
    return paths;
  }

  static bool copy(const std::string& src, const std::string& dst, bool overwrite) {
    return FileUtils::CopyFileFromSourceToDestination(src, dst, overwrite, false, false);
  }

  static bool deleteFolder(const std::string& path, bool recursive, bool logSuccess = false) {
    std::vector<std::string> unused;
    return FileUtils::DeleteDirectoryAtPath(path, unused, recursive, false, nullptr, logSuccess);
  }

  static std::string line(int level, const std::string& text) {
    return std::to_string(level) + " TAVOUtils/FileUtils: " + text;
  }

  const fs::path previousFolder = fs::current_path();
  support::CapturedLog log;
};

TEST_F(Files, AreFoundThroughLinksButMeasuredWithout) {
  write("folder/file", "12345");
  fs::create_symlink("folder", "link");
  fs::create_symlink("nowhere", "dangling");
  for (const auto& [path, exists, isFolder] : {std::tuple{"link", true, true},
                                               {"link/file", true, false},
                                               {"dangling", false, false},
                                               {"", false, false}}) {
    bool found = !isFolder;
    EXPECT_EQ(FileUtils::PathExists(path, found), exists) << path;
    EXPECT_EQ(found, isFolder) << path;
  }
  for (const auto& [path, expected] :
       {std::pair{"link/file", 5U}, {"dangling", 7U}, {"none", 0U}}) {
    unsigned long long size = 99;
    EXPECT_EQ(FileUtils::GetFileSize(path, size), expected != 0);
    EXPECT_EQ(size, expected);
  }
  EXPECT_EQ(FileUtils::GetExistentParentDirectory("link/a/b/"), "link");
  EXPECT_EQ(FileUtils::GetExistentParentDirectory("dangling/a"), ".");
  EXPECT_EQ(FileUtils::GetExistentParentDirectory(""), "");
}

TEST_F(Files, AFolderWithOnlyViewSettingsIsEmpty) {
  EXPECT_TRUE(FileUtils::isDirectoryEmpty("."));
  write("a/.DS_Store");
  EXPECT_TRUE(FileUtils::isDirectoryEmpty("a"));
  write("a/file");
  for (const char* path : {".", "a", "a/file", "missing", ""}) {
    EXPECT_FALSE(FileUtils::isDirectoryEmpty(path)) << path;
  }
}

TEST_F(Files, AreListedAtTheTopOrAtAnyDepth) {
  for (const char* path : {"t/a.txt", "t/b.TXT", "t/.txt", "t/s/.txt"}) write(path);
  fs::create_symlink(".", "t/loop");

  std::vector<std::string> paths{"earlier"};
  EXPECT_TRUE(FileUtils::GetFilePathsAtPath("missing", paths, /*recursive=*/true));
  EXPECT_TRUE(FileUtils::GetFilePathsAtPath("t/", paths, /*recursive=*/false));
  EXPECT_THAT(paths, UnorderedElementsAre("earlier", "t/a.txt", "t/b.TXT", "t/.txt"));

  paths.clear();
  FileUtils::GetFilePathsAtPath("t", paths, /*recursive=*/true);
  EXPECT_THAT(paths,
              UnorderedElementsAre("t/a.txt", "t/b.TXT", "t/.txt", "t/loop", "t/s", "t/s/.txt"));
  EXPECT_LT(std::ranges::find(paths, "t/s"), std::ranges::find(paths, "t/s/.txt"));

  paths.clear();
  FileUtils::GetFilePathsWithExtensionAtPath("t", "txt", paths, /*recursive=*/true);
  FileUtils::GetFilePathsWithExtensionAtPath("t", ".TXT", paths, /*recursive=*/false);
  EXPECT_THAT(paths, UnorderedElementsAre("t/a.txt", "t/s/.txt", "t/b.TXT"));
}

TEST_F(Files, FoldersAreCreatedWithThoseAboveThem) {
  EXPECT_TRUE(FileUtils::CreateDirectoryAtPath("a/b/", /*setPermissions=*/false));
  EXPECT_TRUE(FileUtils::CreateDirectoryAtPath(fs::absolute("a/b"), /*setPermissions=*/false));
  EXPECT_THAT(everything(), ElementsAre("a", "a/b"));
  EXPECT_THAT(log.take(), IsEmpty());

  write("file");
  for (const std::string path : {"file", "file/a", ""}) {
    EXPECT_FALSE(FileUtils::CreateDirectoryAtPath(path, /*setPermissions=*/false));
    EXPECT_THAT(log.take(),
                ElementsAre(line(50, "Failed to create directory at path ex " + path + " ")));
  }
}

TEST_F(Files, NewFoldersCanTakeOverTheOwnerOfTheirParent) {
  fs::create_directory("parent");
  // Only root can give it away.
  ASSERT_FALSE(platform::setFolderAccess("parent", fs::perms(0700), platform::Owner{1234, 5678}));
  const platform::Owner owner = platform::attributesOf("parent")->owner;
  EXPECT_EQ(owner.user == 1234, platform::effectiveUserId() == 0);

  ASSERT_TRUE(FileUtils::CreateDirectoryAtPath("parent/a/b", /*setPermissions=*/true));
  for (const char* folder : {"parent/a", "parent/a/b"}) {
    EXPECT_EQ(platform::attributesOf(folder)->owner, owner);
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0775));
  }
  EXPECT_EQ(fs::status("parent").permissions(), fs::perms(0700));
  EXPECT_THAT(
      log.take(),
      ElementsAre(line(30, " shouldSetPermission is true, parent folder found  =  parent "),
                  line(30, "shouldSetPermission is true,owner =" + std::to_string(owner.user) +
                               ",group =" + std::to_string(owner.group))));
}

TEST_F(Files, AFullFolderIsDeletedOnlyWhenAskedAndNeverThroughALink) {
  write("full/sub/file");
  fs::create_directory("empty");
  fs::create_symlink("full", "link");
  EXPECT_FALSE(deleteFolder("full", /*recursive=*/false));
  EXPECT_FALSE(deleteFolder("", /*recursive=*/true));
  EXPECT_FALSE(FileUtils::DeleteFileAtPath("full", false));
  EXPECT_TRUE(deleteFolder("empty", /*recursive=*/false));
  EXPECT_TRUE(deleteFolder("link/", /*recursive=*/true));
  EXPECT_THAT(everything(), ElementsAre("full", "full/sub", "full/sub/file"));
  EXPECT_THAT(log.take(), IsEmpty());

  EXPECT_TRUE(deleteFolder("full", /*recursive=*/true, /*logSuccess=*/true));
  EXPECT_FALSE(deleteFolder("full", /*recursive=*/true, /*logSuccess=*/true));
  EXPECT_THAT(log.take(),
              ElementsAre(line(30, "Successfully deleted directory from path: full. Recursive: 1"),
                          line(40, "Failed to remove file. Error: No such file or directory")));
}

TEST_F(Files, AreRenamedAndDeleted) {
  write("a", "new");
  write("b", "old");
  EXPECT_TRUE(FileUtils::RenamePathToPath("a", "b", false));
  EXPECT_EQ(readFile("b"), "new");
  EXPECT_FALSE(FileUtils::RenamePathToPath("a", "b", false));
  EXPECT_THAT(
      log.take(),
      ElementsAre(line(
          50,
          "Failed to rename Error code (2:No such file or directory) the directory from a to b.")));

  EXPECT_TRUE(FileUtils::DeleteFileAtPath("a", false));
  EXPECT_TRUE(FileUtils::DeleteFileAtPath("b", false));
  EXPECT_THAT(everything(), IsEmpty());
}

TEST_F(Files, AreCopiedWithTheirModesAndLinks) {
  const std::string bytes = support::randomBytes(200000);
  write("tree/sub/file", bytes);
  ASSERT_TRUE(FileUtils::SetMode("tree/sub/file", 0710));
  fs::create_symlink("sub/file", "tree/link");

  ASSERT_TRUE(copy("tree", "new/tree/", /*overwrite=*/false));
  EXPECT_EQ(readFile("new/tree/sub/file"), bytes);
  EXPECT_EQ(fs::status("new/tree/sub/file").permissions(), fs::perms(0710));
  EXPECT_EQ(fs::read_symlink("new/tree/link"), "sub/file");

  write("old", "old");
  fs::create_directory("empty");
  for (const char* dst : {"old", "empty"}) {
    ASSERT_TRUE(copy("tree/sub/file", dst, /*overwrite=*/true));
    EXPECT_EQ(readFile(dst), bytes);
  }
}

TEST_F(Files, SurviveACopyOntoThemselves) {
  write("file", "only");
  fs::create_symlink("file", "link");
  EXPECT_TRUE(copy("file", "./file", /*overwrite=*/true));
  EXPECT_TRUE(copy("link", "file", /*overwrite=*/true));
  EXPECT_EQ(readFile("file"), "only");
  EXPECT_THAT(everything(), UnorderedElementsAre("file", "link"));
}

TEST_F(Files, SurviveACopyThatFails) {
  write("old", "old");
  write("folder/new", "new");
  const std::tuple<std::string, std::string, bool> rows[] = {{"folder/new", "old", false},
                                                             {"folder", "old", true},
                                                             {"missing", "old", true},
                                                             {kUnreadableFile, "old", true},
                                                             {"folder", "folder/in", false}};
  for (const auto& [src, dst, overwrite] : rows) {
    EXPECT_FALSE(copy(src, dst, overwrite));
    EXPECT_THAT(log.take(), ElementsAre(line(50, "Error Failed to copy src file '" + src +
                                                     "' to dst file '" + dst + "'.")));
  }
  EXPECT_FALSE(copy("old", "folder", /*overwrite=*/true));
  EXPECT_THAT(log.take(), ElementsAre(line(50, "Unable to delete destination file 'folder'.")));

  EXPECT_EQ(readFile("old"), "old");
  EXPECT_THAT(everything(), UnorderedElementsAre("old", "folder", "folder/new"));
}

TEST_F(Files, FoldersAreCopiedByTheSystemsTool) {
  const std::string tool = support::scratchPath("ditto");
  platform::replaceSystemTool(SystemTool::FolderCopy, tool);
  write("src/file");
  EXPECT_FALSE(FileUtils::utilCopySrcFolderToDstFolder("src", "dst", false));

  support::writeScript(tool, R"(echo "$*" >>calls; [ "$3" = dst ])");
  EXPECT_TRUE(FileUtils::utilCopySrcFolderToDstFolder("src", "dst", false));
  EXPECT_FALSE(FileUtils::utilCopySrcFolderToDstFolder("src", "refused", false));
  EXPECT_FALSE(FileUtils::utilCopySrcFolderToDstFolder("src/file", "dst", false));
  EXPECT_EQ(readFile("calls"), "--noqtn src dst\n--noqtn src refused\n");
}

TEST_F(Files, TextIsReadAsUtf8OrElseAsUtf16) {
  const std::pair<std::string, std::optional<std::string>> rows[] = {
      {"", ""},
      {"é\0z"s, "é\0z"s},
      {"\xFF\xFE\xE9\0\x3D\xD8\0\xDE"s, "é😀"},
      {"\xFE\xFF\0\xE9\xD8\x3D\xDE\0"s, "é😀"},
      {"\xE9\0z\0"s, "éz"},
      {"\xFF\xFEz", std::nullopt},
      {"\xFF\xFE\x3D\xD8", std::nullopt},
      {"\xFF\xFE\0\xDEz\0"s, std::nullopt}};
  for (const auto& [bytes, expected] : rows) {
    ASSERT_TRUE(FileUtils::CreateFileWithContentAtPath("file", bytes));
    std::string text = "stale";
    EXPECT_EQ(FileUtils::LoadContentOfFileAtPath("file", text), expected.has_value());
    EXPECT_EQ(text, expected.value_or("stale"));
  }
}

TEST_F(Files, BytesAreReadUpToALimit) {
  write("file", "a\0c"s);
  for (const auto& [limit, expected] : {std::pair{0UL, ""s}, {2UL, "a\0"s}, {~0UL, "a\0c"s}}) {
    std::vector<char> bytes(9, 'x');
    EXPECT_TRUE(FileUtils::LoadContentOfFileAtPath("file", limit, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  }
}

TEST_F(Files, FailedReadsAndWritesAreReported) {
  std::string text = "stale";
  EXPECT_FALSE(FileUtils::LoadContentOfFileAtPath(kUnreadableFile, text));
  for (const char* path : {"missing/file", ".", ""}) {
    std::vector<char> bytes(9);
    EXPECT_FALSE(FileUtils::LoadContentOfFileAtPath(path, 9, bytes));
    EXPECT_THAT(bytes, IsEmpty());
    EXPECT_FALSE(FileUtils::LoadContentOfFileAtPath(path, text));
    EXPECT_FALSE(FileUtils::CreateFileWithContentAtPath(path, "content"));
  }
  EXPECT_EQ(text, "stale");
  EXPECT_FALSE(FileUtils::SetMode("missing", 0600));
  EXPECT_THAT(everything(), IsEmpty());
}

TEST_F(Files, FoldersAreHiddenAndShownWithoutDisturbingOthers) {
  fs::create_directory("a");
  fs::create_directory("ab");
  for (const char* path : {"a", "ab/", "a"}) EXPECT_TRUE(FileUtils::HideDirectoryAtPath(path));
  EXPECT_EQ(readFile(".hidden"), "ab\na\n");
  EXPECT_TRUE(FileUtils::UnHideDirectoryAtPath("a"));
  EXPECT_EQ(readFile(".hidden"), "ab\n");
  EXPECT_TRUE(FileUtils::UnHideDirectoryAtPath("ab"));
  EXPECT_FALSE(fs::exists(".hidden"));
}

TEST_F(Files, OnlyFoldersGoToTheFileBrowser) {
  platform::replaceSystemTool(SystemTool::FileBrowser,
                              support::writeScript(support::scratchPath("browser"),
                                                   R"(echo "$*" >url; exec mv url opened)"));
  write("-a #1/file");
  EXPECT_TRUE(FileUtils::OpenDirectoryAtPath("-a #1"));
  ASSERT_TRUE(support::eventually([] { return fs::exists("opened"); }));
  EXPECT_THAT(readFile("opened"), testing::MatchesRegex("file:///.*/files/-a%20%231\n"));

  for (const auto ask : {FileUtils::OpenDirectoryAtPath, FileUtils::HideDirectoryAtPath,
                         FileUtils::UnHideDirectoryAtPath}) {
    EXPECT_FALSE(ask("opened", nullptr));
    EXPECT_THAT(log.take(),
                ElementsAre(line(40, "Directory to open not present at location 'opened'")));
  }
}

}  // namespace
