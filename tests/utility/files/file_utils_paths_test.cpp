#include <gtest/gtest.h>

#include <filesystem>

#include "support/sandbox.h"
#include "utility/files/file_utils.h"

using support::scratchPath;
using TAVOUtils::FileUtils;

namespace {

struct Edit {
  std::string before;
  std::string after;
  bool result = true;
};

void expectEdits(bool (*edit)(std::string&), std::initializer_list<Edit> rows) {
  for (const auto& [before, after, result] : rows) {
    std::string path = before;
    EXPECT_EQ(edit(path), result) << before;
    EXPECT_EQ(path, after) << before;
  }
}

TEST(PathText, LosesItsEnd) {
  expectEdits(FileUtils::RemoveSeparatorAtEnd,
              {{"/a/b///", "/a/b"}, {"a", "a"}, {"/", ""}, {"", "", false}});
  expectEdits(
      FileUtils::GetParentDirectory,
      {{"/a/b", "/a"}, {"/a//b//", "/a"}, {"/a", "/"}, {"/", "/"}, {"a/", "."}, {"", "", false}});
}

TEST(PathText, IsStandardized) {
  expectEdits(FileUtils::ConvertPathToOSPath, {{R"(C:\dir\file)", "C:/dir/file"},
                                               {"//a/./b//../c/", "/a/c"},
                                               {"/../..", "/"},
                                               {"./a/../b", "a/../b"},
                                               {"~/a", support::homePath("a")},
                                               {"~a/~", "~a/~"},
                                               {"./", "."},
                                               {"", ""}});
}

TEST(PathText, IsJoinedWithOneSlash) {
  const std::tuple<std::string, std::string, std::string> rows[] = {
      {"a", "b", "a/b"},    {"a/", "/b", "a/b"}, {"a", "///", "a/"},
      {"a//", "b", "a//b"}, {"", "b", ""},       {"a", "", "a"}};
  for (const auto& [base, part, expected] : rows) {
    std::string path = base;
    EXPECT_EQ(FileUtils::AppendPath(path, part), !base.empty() && !part.empty());
    EXPECT_EQ(path, expected);
  }
}

TEST(PathText, HasAFileNameOnlyAfterASlash) {
  for (const auto& [path, expected] : {std::pair{"/a/b.txt", "b.txt"}, {"/a/", ""}, {"b", "old"}}) {
    std::string name = "old";
    EXPECT_TRUE(FileUtils::GetFileNameFromPath(path, name));
    EXPECT_EQ(name, expected);
  }
}

TEST(PathText, IsCanonicalOnlyForWhatExists) {
  const std::string file = support::writeFile(scratchPath("real/file"), "");
  std::filesystem::create_symlink("real", scratchPath("link"));
  std::string out;
  EXPECT_TRUE(FileUtils::getAbsoluteFilePath(scratchPath("home/../link/./file"), out));
  EXPECT_EQ(out, file);
  EXPECT_FALSE(FileUtils::getAbsoluteFilePath(scratchPath("link/missing"), out));
  EXPECT_EQ(out, scratchPath("link/missing"));
}

}  // namespace
