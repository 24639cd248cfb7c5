#include "download/library/files/file_handler.h"

#include <chrono>
#include <mutex>

#include "download/library/download_logger.h"
#include "download/library/errors/file_system_codes.h"
#include "platform/clock.h"

namespace {

constexpr int kOpenAttempts = 2;
constexpr std::chrono::milliseconds kOpenRetryDelay{500};

constexpr const char* kWriteFailure =
    "Failed to write the segment in the file which is to be downloaded";

}  // namespace

bool FileHandler::open(const std::string& path) {
  const std::lock_guard guard(handleLock);
  auto error = fileHandle.open(path, platform::File::Mode::Update);
  if (error) {
    downloadLog::error("File handle for %s couldn't be initialised. Retrying now.", path);
    platform::Clock::sleepFor(kOpenRetryDelay);
    error = fileHandle.open(path, platform::File::Mode::Update);
  }
  if (error) {
    downloadLog::error("Retry count: %d reached, but File handle for %s couldn't be initialised.",
                       kOpenAttempts, path);
    recordFailure(path, error);
    return false;
  }
  openedPath = path;
  return true;
}

bool FileHandler::write(std::uint64_t offset, const void* data, std::size_t length) {
  const std::lock_guard guard(handleLock);
  if (!checkOpen()) {
    fileError.message = kWriteFailure;
    return false;
  }
  return checkWrite(fileHandle.writeAt(offset, {static_cast<const char*>(data), length}));
}

bool FileHandler::read(std::uint64_t offset, void* buffer, std::size_t length) {
  const std::lock_guard guard(handleLock);
  std::size_t count = 0;
  return checkOpen() &&
         checkRead(fileHandle.readAt(offset, {static_cast<char*>(buffer), length}, count));
}

bool FileHandler::readToEnd(std::string& bytes, std::uint64_t offset) {
  const std::lock_guard guard(handleLock);
  return checkOpen() && checkRead(fileHandle.readToEnd(offset, bytes));
}

bool FileHandler::close() {
  const std::lock_guard guard(handleLock);
  return checkWrite(fileHandle.close());
}

ErrorRecord& FileHandler::getError(ErrorRecord& out) const {
  const std::lock_guard guard(handleLock);
  return out = fileError;
}

bool FileHandler::checkOpen() const {
  if (!fileHandle.isOpen()) downloadLog::warn("file handler not initialized");
  return fileHandle.isOpen();
}

bool FileHandler::checkWrite(std::error_code result) {
  if (!result) return true;
  recordFailure(openedPath, result);
  fileError.message = kWriteFailure;
  return false;
}

bool FileHandler::checkRead(std::error_code result) {
  if (!result) return true;
  recordFailure(openedPath, result);
  fileError.message = result.message();
  return false;
}

void FileHandler::recordFailure(const std::string& path, std::error_code cause) {
  fileError.type = ErrorType::ERROR_FILE_SYSTEM;
  fileError.code = getFileSystemErrorCode(path, /*bytesNeeded=*/0, cause);
}
