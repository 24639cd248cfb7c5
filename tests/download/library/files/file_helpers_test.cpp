#include "download/library/files/file_helpers.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <tuple>

#include "download/library/download_logger.h"
#include "download/library/errors/file_system_codes.h"
#include "download/library/files/disk_space.h"
#include "platform/user.h"
#include "support/sandbox.h"

namespace fs = std::filesystem;

using support::scratchPath;

namespace {

class FileHelpers : public testing::Test {
 protected:
  FileHelpers() {
    // Opened now, while the process is still its own user.
    createDownloadLogger();
    platform::setConsoleUser({{.id = platform::realUserId() == 0 ? 4711 : platform::realUserId()}});
  }

  const std::string folder = scratchPath("folder");
  const std::string file = support::writeFile(folder + "/file", "old");
  std::int64_t code = 0;
};

TEST_F(FileHelpers, TakeAFileFromItsCreationToItsDeletion) {
  const std::string moved = folder + "/a/b/moved";
  EXPECT_TRUE(createLocalFile(file.c_str(), code));
  EXPECT_TRUE(extendFile(file.c_str(), code, 3));
  EXPECT_TRUE(createDirectory((folder + "/a/b/").c_str(), code));
  EXPECT_TRUE(createDirectory(folder.c_str(), code));
  EXPECT_TRUE(renameFile(moved.c_str(), file.c_str(), code));
  EXPECT_EQ(support::readFile(moved), std::string(3, '\0'));

  EXPECT_TRUE(extendFile(file.c_str(), code, 3));
  EXPECT_TRUE(deleteFile(file.c_str(), code));
  EXPECT_FALSE(fileExists(file.c_str()));

  EXPECT_TRUE(deleteFile((folder + "/a").c_str(), code));
  EXPECT_FALSE(fileExists(moved.c_str()));
  EXPECT_TRUE(writeStringToFile(file, "new"));
  EXPECT_TRUE(directoryExists(file.c_str()));
  EXPECT_TRUE(removeDirectory(folder.c_str(), code));
  EXPECT_FALSE(directoryExists(folder.c_str()));
  EXPECT_EQ(code, 0);
}

TEST_F(FileHelpers, NeverMoveOverAnExistingFile) {
  const std::string other = support::writeFile(folder + "/other", "new");
  EXPECT_FALSE(renameFile(file.c_str(), other.c_str(), code));
  EXPECT_EQ(code, 516);
  EXPECT_EQ(support::readFile(file) + support::readFile(other), "oldnew");
}

TEST_F(FileHelpers, ReportBadPathsInTheNumbersThatTravel) {
  const std::string tooLong = folder + "/" + std::string(300, 'x');
  const auto codeOf = [&](bool succeeded) { return succeeded ? 0 : code; };
  EXPECT_EQ(codeOf(createLocalFile(tooLong.c_str(), code)), 63);
  EXPECT_EQ(codeOf(createDirectory(tooLong.c_str(), code)), 514);
  EXPECT_EQ(codeOf(removeDirectory((folder + "/missing").c_str(), code)), 4);
  EXPECT_EQ(codeOf(deleteFile(nullptr, code)), -80);
  EXPECT_FALSE(renameFile(nullptr, file.c_str(), code));
  EXPECT_FALSE(writeStringToFile("", "bytes"));
}

TEST_F(FileHelpers, ReportMissingPermissions) {
  const std::string other = folder + "/other";
  fs::permissions(folder, fs::perms{0555});
  {
    const platform::ConsoleUserScope notAsRoot;
    const auto codeOf = [&](bool succeeded) { return succeeded ? 0 : code; };
    EXPECT_EQ(codeOf(createLocalFile(other.c_str(), code)), 13);
    EXPECT_EQ(codeOf(createDirectory(other.c_str(), code)), 513);
    EXPECT_EQ(codeOf(renameFile(other.c_str(), file.c_str(), code)), 513);
    EXPECT_EQ(codeOf(deleteFile(file.c_str(), code)), 513);
  }
  fs::permissions(folder, fs::perms::owner_all);
}

TEST_F(FileHelpers, DeleteAFileThatCannotBeExtended) {
  EXPECT_FALSE(extendFile(file.c_str(), code, UINT64_MAX));
  EXPECT_EQ(code, 10020);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(FileHelpers, TellAFullDiskFromOtherFailures) {
  EXPECT_TRUE(isDiskSpaceAvailable(file.c_str(), 0));
  EXPECT_FALSE(isDiskSpaceAvailable(file.c_str(), fs::space(file).capacity));
  EXPECT_FALSE(isDiskSpaceAvailable((folder + "/missing").c_str(), 0));

  const std::string missing = folder + "/missing";
  const std::tuple<std::string, int, std::int64_t> causes[] = {
      {file, ENOSPC, 10020},    {file, EDQUOT, 10020},  {file, EIO, 10030},
      {missing, ENOSPC, 10020}, {missing, ENOENT, 514}, {missing, EIO, 514}};
  for (const auto& [path, cause, expected] : causes) {
    EXPECT_EQ(getFileSystemErrorCode(path, 0, {cause, std::generic_category()}), expected);
  }
}

}  // namespace
