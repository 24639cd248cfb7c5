#include "download/library/errors/file_system_codes.h"

#include <filesystem>

#include "download/library/download_logger.h"
#include "download/library/files/disk_space.h"
#include "platform/error_numbers.h"

bool isDiskFull(std::error_code cause) {
  return platform::fileErrorOf(cause) == platform::FileError::OutOfSpace;
}

std::int64_t getFileSystemErrorCode(const std::string& path, std::uint64_t bytesNeeded) {
  // A path that does not exist has no free space to ask about, which is no sign of a full disk.
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) {
    return static_cast<int>(platform::FileError::InvalidName);
  }
  if (!isDiskSpaceAvailable(path.c_str(), bytesNeeded)) return kDiskFullCode;
  downloadLog::trace("some exception has come");
  return kOtherFileErrorCode;
}

std::int64_t getFileSystemErrorCode(const std::string& path, std::uint64_t bytesNeeded,
                                    std::error_code cause) {
  return isDiskFull(cause) ? kDiskFullCode : getFileSystemErrorCode(path, bytesNeeded);
}

std::int64_t fileOperationErrorCode(std::error_code cause) {
  return isDiskFull(cause) ? kDiskFullCode : static_cast<int>(platform::fileErrorOf(cause));
}
