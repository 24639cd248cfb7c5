#include "download/library/files/file_helpers.h"

#include <filesystem>

#include "download/library/download_codes.h"
#include "download/library/download_logger.h"
#include "download/library/errors/file_system_codes.h"
#include "platform/error_numbers.h"
#include "platform/file.h"
#include "platform/user.h"

namespace fs = std::filesystem;

namespace {

bool itemExists(const char* path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

}  // namespace

bool createLocalFile(const char* path, std::int64_t& errorCode) {
  platform::File file;
  const auto error = file.open(path, platform::File::Mode::Overwrite);
  if (!error) return true;

  const int number = platform::portableErrorNumber(error);
  errorCode = isDiskFull(error) ? kDiskFullCode : number;
  downloadLog::error("Error creating local file. Error code: %d - message: %s", number,
                     error.message());
  return false;
}

bool extendFile(const char* path, std::int64_t& errorCode, std::uint64_t size) {
  platform::File file;
  if (file.open(path, platform::File::Mode::Update)) return true;
  const auto error = file.resize(size);
  file.close();
  if (!error) return true;

  errorCode = getFileSystemErrorCode(path, size, error);
  std::int64_t ignored = 0;
  deleteFile(path, ignored);
  return false;
}

bool deleteFile(const char* path, std::int64_t& errorCode) {
  if (!path) {
    downloadLog::warn("deleteFile : invalid filePath to delete");
    errorCode = static_cast<int>(DownloadError::InvalidPath);
    return false;
  }
  downloadLog::trace("deleteFile : going to delete filePath - %s", path);

  std::error_code error;
  if (fs::remove_all(path, error) == 0) downloadLog::trace("File does not exist!");
  if (!error) return true;
  errorCode = fileOperationErrorCode(error);
  downloadLog::error("Failed to delete %s: %s", path, error.message());
  return false;
}

bool renameFile(const char* target, const char* source, std::int64_t& errorCode) {
  if (!target || !source) {
    downloadLog::warn("invalid params for renameFile");
    return false;
  }
  const auto error = platform::moveWithoutReplacing(source, target);
  if (!error) return true;

  errorCode = fileOperationErrorCode(error);
  downloadLog::error("Failed to rename the file from %s to %s. Error is %d and error domain is %s",
                     source, target, platform::fileErrorOf(error), platform::kFileErrorDomain);
  return false;
}

bool writeStringToFile(const std::string& path, const std::string& bytes) {
  return !path.empty() && !platform::writeFileAtomically(path, bytes);
}

bool fileExists(const char* path) {
  if (itemExists(path)) return true;
  downloadLog::trace("File does not exist at %s", path);
  return false;
}

bool directoryExists(const char* path) {
  if (itemExists(path)) return true;
  downloadLog::trace("Unable to detect directory existence for %s", path);
  return false;
}

// The log makes its own folder with this, so it must not log.
bool createDirectory(const char* path, std::int64_t& errorCode) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error) errorCode = fileOperationErrorCode(error);
  return !error;
}

bool removeDirectory(const char* path, std::int64_t& errorCode) {
  std::error_code error;
  if (fs::remove_all(path, error) == 0) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (!error) return true;

  errorCode = fileOperationErrorCode(error);
  downloadLog::error("Failed to remove the directory %s. Error is %d, error domain is %s: %s", path,
                     platform::fileErrorOf(error), platform::kFileErrorDomain, error.message());
  return false;
}

bool getHomeFolder(std::string& out) {
  out = platform::homeFolder();
  std::int64_t ignored = 0;
  createDirectory(out.c_str(), ignored);
  return true;
}

bool getConsoleUserHomeFolder(std::string& out) {
  const platform::ConsoleUserScope asConsoleUser;
  return getHomeFolder(out);
}
