// The end of a download's files: the final file, or the clean-up.

#include <filesystem>
#include <mutex>
#include <vector>

#include "download/library/download_logger.h"
#include "download/library/errors/file_system_codes.h"
#include "download/library/files/file_helpers.h"
#include "download/library/manager/download_global_data.h"
#include "platform/file.h"
#include "utility/files/file_utils.h"
#include "utility/strings/gunzip.h"

namespace {

constexpr std::size_t kPackedChunkSize = 0x40000;

/// `target` appears only when all of it could be unpacked and written. A file that could not be
/// read or written leaves its error in `fileError`, and the path of that file in `failedPath`.
bool gunzipFile(const std::string& source, const std::string& target, const std::stop_token& stop,
                std::error_code& fileError, std::string& failedPath) {
  const auto succeeds = [&](std::error_code result, const std::string& path) {
    if (!result) return true;
    fileError = result;
    failedPath = path;
    return false;
  };
  platform::File packed;
  platform::AtomicFile unpacked;
  if (!succeeds(packed.open(source, platform::File::Mode::Read), source) ||
      !succeeds(unpacked.open(target), target)) {
    return false;
  }

  std::vector<char> chunk(kPackedChunkSize);
  std::uint64_t offset = 0;
  const auto read = [&] {
    std::size_t count = 0;
    // An empty chunk ends the body, so a failed read ends it early; its error marks the failure.
    if (!succeeds(packed.readAt(offset, chunk, count), source)) count = 0;
    offset += count;
    return std::string_view(chunk.data(), count);
  };
  const auto write = [&](std::string_view bytes) {
    return !stop.stop_requested() && succeeds(unpacked.write(bytes), target);
  };
  const bool whole = TAVOUtils::gunzip(read, write, TAVOUtils::GzipMembers::All);
  return whole && !fileError && succeeds(unpacked.commit(), target);
}

bool deletePath(const std::string& path) {
  std::int64_t code = 0;
  return deleteFile(path.c_str(), code);
}

}  // namespace

bool DownloadGlobalData::finishOutputFile() {
  if (!outputFile.close()) {
    reportError(errorOf(outputFile));
    return false;
  }
  if (!preferences.isSingleStreamFileDownload) return true;

  // An earlier attempt, or the size that the probe was told, may have been longer.
  std::error_code error;
  std::filesystem::resize_file(getTempPath(), streamLength, error);
  if (error) {
    setFileSystemError(fileOperationErrorCode(error), getTempPath());
    return false;
  }
  const std::lock_guard guard(recordsMutex);
  status.bytesDownloaded = streamLength;
  return true;
}

bool DownloadGlobalData::renameToFinal(const std::string& name) {
  const std::string source = getSourcePath();
  const std::string target = getFinalPath(name);
  if (refuseExistingTarget(
          target,
          "Failed to rename the file as there is already another file with that name present")) {
    return false;
  }
  std::int64_t code = 0;
  if (renameFile(target.c_str(), source.c_str(), code)) return true;
  if (TAVOUtils::FileUtils::RenamePathToPath(source, target, false, getDownloadLogger())) {
    return true;
  }
  downloadLog::error("Failed to rename file %s to %s with error code %lu.", source, target, code);
  setFileSystemError(code, target);
  return false;
}

bool DownloadGlobalData::gunzipToFinal(const std::string& name, const std::stop_token& stop) {
  const std::string source = getSourcePath();
  const std::string target = getFinalPath(name);
  if (refuseExistingTarget(
          target,
          "Failed to unzip the file as there is already another file with that name present")) {
    // After a completion the source is the final file, which may be the target itself.
    if (source != target) deletePath(source);
    return false;
  }
  std::error_code fileError;
  std::string failedPath;
  const bool unpacked = gunzipFile(source, target, stop, fileError, failedPath);
  if (unpacked) {
    downloadLog::info("successfully unzipped the gzip response");
  } else {
    downloadLog::error("Failed in Unzipping the gzipped http response");
    reportUnpackFailure(failedPath, fileError, stop);
  }
  deletePath(source);
  return unpacked;
}

void DownloadGlobalData::reportUnpackFailure(const std::string& failedPath,
                                             std::error_code fileError,
                                             const std::stop_token& stop) {
  if (stop.stop_requested()) return;
  if (fileError) {
    setFileSystemError(fileOperationErrorCode(fileError), failedPath);
    return;
  }
  // The same body would come again, so trying again cannot help.
  setErrorInfo({.errorCode = DownloadError::Http,
                .message = "The gzip-encoded response body could not be unpacked.",
                .recoverable = false,
                .verdict = Verdict::Fatal});
}

void DownloadGlobalData::cleanUpOutput() {
  downloadLog::trace("cleaning the output file");
  if (createdTempFile && !deletePath(getTempPath())) {
    downloadLog::error("failed to delete the output file - %s", getTempPath());
  }
  if (!metaFile->deleteZUBDFile()) downloadLog::warn("[WARN] failed to delete the zubd file");
  if (!createdOutputDir) return;

  std::error_code error;
  std::filesystem::remove(preferences.outputDir, error);
  if (error && error != std::errc::directory_not_empty) {
    downloadLog::error("failed to clean up the created output directory - %s",
                       preferences.outputDir);
  }
}

bool DownloadGlobalData::refuseExistingTarget(const std::string& target, const char* message) {
  if (!fileExists(target.c_str())) return false;
  setErrorInfo({.errorCode = DownloadError::FileExists, .message = message});
  return true;
}

std::string DownloadGlobalData::getFinalPath(const std::string& name) const {
  return preferences.outputDir + (name.empty() ? preferences.fileName : name);
}

std::string DownloadGlobalData::getTempPath() const {
  return preferences.outputDir + preferences.tempFileName;
}

std::string DownloadGlobalData::getMetaPath() const {
  return getTempPath() + ".zubd";
}

std::string DownloadGlobalData::getSourcePath() const {
  return getStatus().state == DownloadState::Completed ? getFinalPath() : getTempPath();
}
