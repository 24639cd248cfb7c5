#include "download/library/file_downloader.h"

#include <new>
#include <utility>

#include "download/library/download_logger.h"
#include "download/library/manager/file_download_manager.h"

namespace {

constexpr std::uint64_t kNoHandle = 0;
/// The library keeps nothing for a handle, so all of them are alike.
constexpr std::uint64_t kOpenHandle = 1;

bool isOpen(const std::uint64_t* handle) {
  return handle && *handle != kNoHandle;
}

}  // namespace

FileDownloader::FileDownloader() : manager(std::make_unique<FileDownloadManager>()) {}

FileDownloader::~FileDownloader() = default;

DownloadResult FileDownloader::init(const DownloadInputParams& input) {
  return manager->init(input);
}

DownloadResult FileDownloader::setPreference(const DownloadPreferences& preferences) {
  return manager->setPreference(preferences);
}

DownloadResult FileDownloader::startDownload() {
  return manager->start();
}

DownloadResult FileDownloader::stopDownload() {
  return manager->stop();
}

DownloadResult FileDownloader::close() {
  return manager->close();
}

void FileDownloader::getStatus(DownloadStatus& status) const {
  manager->getStatus(status);
}

void FileDownloader::getErrorInfo(ErrorStruct& error) const {
  manager->getErrorInfo(error);
}

DownloadResult initializeDownloadLibrary(std::uint64_t* handle) {
  if (!handle) return DownloadResult::InvalidParameter;
  createDownloadLogger();
  downloadLog::info("*******************start of Download****************");
  downloadLog::info("FTR Version is %s", DOWNLOAD_LIBRARY_VERSION);
  if (isOpen(handle)) {
    downloadLog::trace("lib ref already initialized");
    return DownloadResult::AlreadyInitialized;
  }
  *handle = kOpenHandle;
  return DownloadResult::Done;
}

DownloadResult createFileDownloader(const std::uint64_t* handle, FileDownloader** out) {
  if (!isOpen(handle) || !out) {
    downloadLog::warn("createFileDownloader: invalid param");
    return DownloadResult::InvalidParameter;
  }
  if (*out) return DownloadResult::AlreadyInitialized;
  try {
    *out = new FileDownloader;
  } catch (const std::bad_alloc&) {
    downloadLog::warn("failed to create file downloader");
    return DownloadResult::Failure;
  }
  return DownloadResult::Done;
}

DownloadResult closeFileDownloader(FileDownloader** downloader) {
  if (!downloader || !*downloader) {
    downloadLog::warn("closeFileDownloader: invalid param");
    return DownloadResult::InvalidParameter;
  }
  const std::unique_ptr<FileDownloader> takenBack(std::exchange(*downloader, nullptr));
  return takenBack->close();
}

DownloadResult terminateDownloadLibrary(std::uint64_t* handle) {
  downloadLog::info("*******************End****************\n\n");
  releaseDownloadLogger();
  if (!isOpen(handle)) return DownloadResult::InvalidParameter;
  *handle = kNoHandle;
  return DownloadResult::Done;
}
