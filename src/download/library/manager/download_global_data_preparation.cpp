// What happens before the threads of a download start: the probes, the choice between resuming and
// starting afresh, and the files.

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "download/library/download_logger.h"
#include "download/library/files/file_helpers.h"
#include "download/library/http/http_communicator.h"
#include "download/library/manager/download_global_data.h"
#include "download/library/number_text.h"
#include "platform/clock.h"

using namespace std::chrono_literals;
using platform::Clock;
using Headers = ZUBDFileManager::Headers;

namespace {

constexpr int kProbeAttempts = 5;
constexpr auto kProbeInterval = 100ms;
constexpr auto kProbeTimeLimit = 121s;

constexpr int kCreateAttempts = 3;
constexpr int kExtendAttempts = 4;
constexpr auto kFileRetryStep = 500ms;

constexpr const char* kTagKey = "ETAG";
constexpr const char* kUrlKey = "SERVER_PATH";
constexpr const char* kFileSizeKey = "FILE_SIZE";
constexpr const char* kSegmentSizeKey = "SEGMENT_SIZE";
constexpr const char* kLengthKey = "NO_Of_BYTES_TO_DOWNLOAD";
constexpr const char* kStartKey = "DOWNLOAD_START_ADDRESS";

struct NumericHeader {
  const char* key;
  const char* mismatch;
};

constexpr std::array<NumericHeader, 4> kNumericHeaders{{
    {kFileSizeKey, "File size has changed. Restarting the download"},
    {kSegmentSizeKey, "segment size has changed. Restarting the download"},
    {kLengthKey, "NoOfBytesToDownload has changed. Restarting the download"},
    {kStartKey, "start address of downloading has changed now. Restarting the download"},
}};

std::string textOf(const Headers& headers, const char* key) {
  const auto entry = headers.find(key);
  return entry == headers.end() ? "" : entry->second;
}

std::uint64_t numberOf(const Headers& headers, const char* key) {
  const std::string text = textOf(headers, key);
  std::uint64_t number = 0;
  parseDecimalStrict(text.c_str(), text.size(), number);
  return number;
}

bool hasLength(const std::string& path, std::uint64_t length) {
  std::error_code error;
  return std::filesystem::file_size(path, error) == length && !error;
}

}  // namespace

bool DownloadGlobalData::initializeFileDownload(const std::stop_token& stop) {
  if (!initialised) {
    downloadLog::warn("DownloadGlobalData::initializeFileDownload : not initialized");
    return false;
  }
  // The probes must see neither the encoding nor the retry rules of an earlier preparation.
  preferences.rebuildHeaderArray();
  preferences.noRetryInEffect = false;
  preferences.maxRetryAfterInEffect = DownloadPreferences::kDefaultMaxRetryAfter;

  clientSingleStream = preferences.singleStream;
  if (clientSingleStream) {
    chooseSingleStream();
  } else if (!retrieveRemoteFileSize(stop)) {
    return false;
  }
  applyRetryPreferences();
  if (!validateFilePart()) return false;

  createdOutputDir = false;
  createdTempFile = true;
  preferences.downloadFromStart = !canResume();
  if (preferences.downloadFromStart) {
    // Old records must be gone before the bytes that they describe are, whenever the process ends.
    std::error_code ignored;
    std::filesystem::remove(getMetaPath(), ignored);
    if (!createOutputDir() || !createTempFile(stop) || !extendTempFile(stop)) return false;
    if (keepsMetaFile()) createMetaFile();
  }
  return openOutputFile();
}

void DownloadGlobalData::chooseSingleStream() {
  sizeKnown = false;
  fileSize = 0;
  preferences.isSingleStreamFileDownload = true;
  setStreamResult({}, 0);
  if (preferences.addCompressionHeader) {
    preferences.extraHeaderArray.push_back({"Accept-Encoding", "gzip"});
    downloadLog::info("Preference: Preference is set for adding compression header");
  }
  downloadLog::info("Preference: Client has set the preference for single stream download");
}

bool DownloadGlobalData::retrieveRemoteFileSize(const std::stop_token& stop) {
  if (sizeKnown) return true;
  preferences.isSingleStreamFileDownload = false;

  HttpCommunicator communicator;
  if (!communicator.init(&httpSession, &preferences)) {
    reportError(errorOf(communicator));
    downloadLog::error("failed to init the http downloader to get file Size");
    return false;
  }
  const std::stop_callback cancel(stop, [&] { communicator.closeStream(); });
  if (!askFileSize(communicator, stop)) {
    downloadLog::trace("failed to retrieve the server file Size");
    return false;
  }
  readTag(communicator);

  if (fileSize == 0) {
    downloadLog::trace("Zero file size obtained from server. Changing to single stream");
    preferences.isSingleStreamFileDownload = true;
  } else {
    preferences.isSingleStreamFileDownload =
        !communicator.checkByteRangeAcceptanceByServer(fileSize, /*sendHead=*/false);
    downloadLog::trace(
        "Inside retrieveRemoteFileSize. checkByteRangeAcceptanceByServer is completed . Setting isSingleStreamFileDownload preference to %d",
        preferences.isSingleStreamFileDownload);
  }
  // A probe that was cut short has said nothing about the server.
  sizeKnown = !stop.stop_requested();
  return sizeKnown;
}

bool DownloadGlobalData::askFileSize(HttpCommunicator& communicator, const std::stop_token& stop) {
  const auto start = Clock::now();
  ErrorHandler localHandler;
  for (int attempts = 1; !communicator.getRemoteFileSize(fileSize); ++attempts) {
    if (stop.stop_requested()) return false;
    const ErrorRecord record = errorOf(communicator);
    if (localHandler.handleError(record) != Verdict::Retry) {
      reportError(record);
      return false;
    }
    ErrorStruct report;
    localHandler.getErrorInfo(report);
    downloadLog::info(
        "some intermittent error while fetching remote file size. Retrying now. Error code is %d and error type is %d",
        static_cast<int>(report.systemCode), report.errorCode);
    if (!Clock::sleepFor(kProbeInterval, stop)) return false;

    const auto elapsed = std::chrono::floor<std::chrono::seconds>(Clock::now() - start);
    if (attempts < kProbeAttempts && elapsed < kProbeTimeLimit) continue;
    downloadLog::info(
        "Retry Count: %d reached for retriving file size and total time taken in seconds is %d",
        attempts, static_cast<int>(elapsed.count()));
    report.verdict = Verdict::Pause;
    setErrorInfo(std::move(report));
    return false;
  }
  return true;
}

void DownloadGlobalData::readTag(HttpCommunicator& communicator) {
  std::string tag;
  if (!communicator.getResponseHeaderValue("ETag", tag)) {
    downloadLog::trace("failed to retrieve the ETAG header from the head request");
    reportError(errorOf(communicator));
  }
  {
    const std::lock_guard guard(recordsMutex);
    responseHeaders = {.eTag = tag};
  }
  const std::string text = "The value of ETAG for the file is " + tag;
  fireEvent(DownloadEvent::TagRead, text.data(), text.size());
}

void DownloadGlobalData::applyRetryPreferences() {
  if (preferences.noRetryOnSpecificHttpErrors) {
    preferences.noRetryInEffect = true;
    downloadLog::info(
        "Preference: Client has set the preference for No Retrial on Specific HTTP Errors");
  }
  const std::uint64_t limit = preferences.maxRetryAfter;
  if (limit != 0 && limit != DownloadPreferences::kDefaultMaxRetryAfter) {
    preferences.maxRetryAfterInEffect = limit;
    downloadLog::info(
        "Preference: Client has set the preference for Max Retrial Value for Retry-After header handling. Val = %lu",
        limit);
  }
}

bool DownloadGlobalData::validateFilePart() {
  const std::uint64_t start = preferences.startAddress;
  const std::uint64_t length = preferences.bytesToDownload;
  downloadLog::trace(
      "Validating preference for startAddress=%llu and bytesToDownload=%llu for fileSize=%llu",
      start, length, fileSize);

  const bool wholeFile = start == 0 && (length == 0 || length == fileSize);
  if (!wholeFile && preferences.isSingleStreamFileDownload) {
    const char* reason = "File part download is not supported by the server";
    setError(DownloadError::FilePartNotSupported, reason, 0, /*recoverable=*/true);
    downloadLog::info("%s", reason);
    return false;
  }
  if (!wholeFile && (start >= fileSize || length > fileSize - start)) {
    const char* reason = "File Part to be downloaded doesn't falls in the range of File size";
    setError(DownloadError::InvalidInput, reason, 0, /*recoverable=*/true);
    downloadLog::trace("%s", reason);
    return false;
  }
  startAddress = start;
  bytesToDownload = length == 0 ? fileSize - start : length;
  return true;
}

void DownloadGlobalData::buildMetaHeaders(Headers& out) const {
  formatUnsigned(fileSize, out[kFileSizeKey]);
  formatUnsigned(preferences.segmentSize, out[kSegmentSizeKey]);
  formatUnsigned(startAddress, out[kStartKey]);
  formatUnsigned(bytesToDownload, out[kLengthKey]);
  out[kTagKey] = getResponseHeaders().eTag;
  out[kUrlKey] = preferences.serverfullpath;
}

bool DownloadGlobalData::compareMetaHeaders(const Headers& headers) const {
  Headers current;
  buildMetaHeaders(current);
  if (textOf(headers, kTagKey) != current[kTagKey] ||
      textOf(headers, kUrlKey) != current[kUrlKey]) {
    downloadLog::trace(
        "Either ETAG value or server URL is changed from the last download. Hence download will resume from start again");
    return false;
  }
  return std::ranges::all_of(kNumericHeaders, [&](const NumericHeader& header) {
    const bool same = numberOf(headers, header.key) == numberOf(current, header.key);
    if (!same) downloadLog::trace("%s", header.mismatch);
    return same;
  });
}

bool DownloadGlobalData::canResume() {
  if (!keepsMetaFile()) return false;
  if (!fileExists(getMetaPath().c_str()) || !fileExists(getTempPath().c_str())) return false;

  bool intact = true;
  const auto require = [&](bool passed, const char* warning) {
    if (passed) return;
    downloadLog::warn("%s", warning);
    metaFile->deleteZUBDFile();
    intact = false;
  };
  Headers headers;
  require(metaFile->init(getMetaPath()), "failed to init zubd file in write mode.");
  require(metaFile->validateZUBDMetaInfoString(),
          "zubd file is not valid. And download should begin from beginning.");
  require(metaFile->getZUBDHeaders(headers), "Failed to get the headers from the zubd file.");
  require(compareMetaHeaders(headers),
          "Headers are invalid in ZUBD file. The download would resume from start now.");
  require(hasLength(getTempPath(), bytesToDownload),
          "The temporary file has another length than the download.");
  return intact;
}

bool DownloadGlobalData::createOutputDir() {
  const std::string& folder = preferences.outputDir;
  if (folder.empty() || directoryExists(folder.c_str())) return true;
  std::int64_t code = 0;
  createdOutputDir = createDirectory(folder.c_str(), code);
  if (!createdOutputDir) {
    setFileSystemError(code, folder);
    downloadLog::error("failed to create a dir - %s on local disk.", folder);
  }
  return createdOutputDir;
}

bool DownloadGlobalData::createTempFile(const std::stop_token& stop) {
  const std::string path = getTempPath();
  createdTempFile = !fileExists(path.c_str());
  if (!createdTempFile) return true;

  std::int64_t code = 0;
  for (int attempt = 1; attempt <= kCreateAttempts; ++attempt) {
    if (createLocalFile(path.c_str(), code)) return true;
    downloadLog::warn("Failed to create a file on local disk at %s. Try count: %d.", path, attempt);
    if (attempt < kCreateAttempts && !Clock::sleepFor(attempt * kFileRetryStep, stop)) break;
  }
  setFileSystemError(code, path);
  downloadLog::error("failed to create a file on local disk at %s.", path);
  return false;
}

bool DownloadGlobalData::extendTempFile(const std::stop_token& stop) {
  const std::string path = getTempPath();
  std::int64_t code = 0;
  for (int attempt = 1; attempt <= kExtendAttempts; ++attempt) {
    // A failed attempt takes the file with it.
    const bool exists = attempt == 1 || createLocalFile(path.c_str(), code);
    if (exists && extendFile(path.c_str(), code, bytesToDownload)) return true;
    if (!Clock::sleepFor(attempt * kFileRetryStep, stop)) break;
  }
  setFileSystemError(code, path);
  deleteFile(path.c_str(), code);
  downloadLog::error("failed to extend the file size of %s upto %llu.", path, bytesToDownload);
  return false;
}

void DownloadGlobalData::createMetaFile() {
  const std::string path = getMetaPath();
  metaFile->deleteZUBDFile();
  std::int64_t code = 0;
  if (!createLocalFile(path.c_str(), code)) {
    downloadLog::error("failed to create a file (%s) on local disk.", path);
    return;
  }
  if (!metaFile->init(path)) {
    downloadLog::error("failed to init zubd file in write mode.");
    return;
  }
  if (!metaFile->writeZUBDMetaInfoString()) {
    downloadLog::error("Failed to write the meta information in the zubd file");
  }
  Headers headers;
  buildMetaHeaders(headers);
  if (!metaFile->writeZUBDMetaInfoString(headers, bytesToDownload / preferences.segmentSize)) {
    downloadLog::error("Failed to write the zubd headers in the file");
  }
}

bool DownloadGlobalData::openOutputFile() {
  if (!outputFile.open(getTempPath())) {
    reportError(errorOf(outputFile));
    downloadLog::error("failed to init the file handle for the output file");
    return false;
  }
  forgetProgress();
  const std::lock_guard guard(errorsMutex);
  errorHandler.resetRetryCounters();
  return true;
}
