// The caller's side of a download.

#include "download/library/manager/file_download_manager.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include "download/library/download_logger.h"
#include "platform/error_numbers.h"
#include "utility/scope_exit.h"

namespace {

constexpr const char* kNotInitialized = "download yet not initialized";

}  // namespace

DownloadResult FileDownloadManager::init(const DownloadInputParams& input) {
  const std::lock_guard guard(managerLock);
  if (initialised) {
    downloadLog::trace("FileDownloadManager::init : already initialized");
    return DownloadResult::AlreadyInitialized;
  }
  if (!globalData.init(input)) return DownloadResult::Failure;
  initialised = true;
  downloadLog::info("The file to be downloaded is %s",
                    downloadLog::withoutSecrets(input.serverfullpath));
  downloadLog::info("Going to download the file at %s/%s", input.targetDir, input.targetFileName);
  return DownloadResult::Done;
}

DownloadResult FileDownloadManager::setPreference(const DownloadPreferences& preferences) {
  const std::lock_guard guard(managerLock);
  if (!initialised) return refuse(DownloadResult::NotInitialized, kNotInitialized);
  if (globalData.getStatus().state == DownloadState::Running) {
    return refuse(
        DownloadResult::Running,
        "download is in running state. Should be paused before any preference can be set");
  }
  globalData.setPreferences(preferences);
  return DownloadResult::Done;
}

DownloadResult FileDownloadManager::start() {
  const std::lock_guard guard(managerLock);
  downloadLog::trace("Starting download.");
  if (!initialised) return refuse(DownloadResult::NotInitialized, kNotInitialized);
  const DownloadState state = globalData.getStatus().state;
  if (state != DownloadState::Stopped && state != DownloadState::Completed) {
    return refuse(DownloadResult::AlreadyInitialized, "download has already been started");
  }
  if (monitorThread.joinable()) {
    downloadLog::trace(
        "FileDownloadManager::runThisThread thread is already running. Closing it first");
    endMonitorThread();
  }

  startTime = platform::Clock::now();
  if (!globalData.initializeFileDownload(beginPreparation())) {
    downloadLog::error("failed to init the global file data for downloading");
    return DownloadResult::Failure;
  }
  const TAVOUtils::ScopeExit closeUnlessLaunched([this] {
    if (!monitorThread.joinable()) closeDownload();
  });
  return launch();
}

DownloadResult FileDownloadManager::stop() {
  interruptPreparation();
  const std::lock_guard guard(managerLock);
  if (!initialised) return DownloadResult::NotInitialized;
  if (globalData.getStatus().state == DownloadState::Stopped) {
    downloadLog::trace("already stopped. No need to stop now");
    return DownloadResult::AlreadyStopped;
  }
  endMonitorThread();
  stopThreads();
  globalData.getHttpSession().close();
  globalData.cleanUpOutput();
  globalData.setState(DownloadState::Stopped);
  return DownloadResult::Done;
}

DownloadResult FileDownloadManager::close() {
  interruptPreparation();
  const std::lock_guard guard(managerLock);
  if (initialised) closeDownload();
  return DownloadResult::Done;
}

void FileDownloadManager::getStatus(DownloadStatus& status) const {
  if (initialised) status = globalData.getStatus();
}

DownloadResult FileDownloadManager::refuse(DownloadResult result, const char* reason) {
  globalData.reportRefusal(reason);
  return result;
}

std::stop_token FileDownloadManager::beginPreparation() {
  const std::lock_guard guard(preparationLock);
  preparation = std::stop_source();
  return preparation.get_token();
}

void FileDownloadManager::interruptPreparation() {
  const std::lock_guard guard(preparationLock);
  preparation.request_stop();
}

DownloadResult FileDownloadManager::launch() {
  if (!createJobs()) {
    globalData.setErrorInfo({
        .errorCode = DownloadError::JobCreationFailed,
        .message = "Failed to create the download jobs for the current file. Some unknown error.",
        .verdict = Verdict::Fatal,
    });
    return DownloadResult::JobCreationFailed;
  }
  const bool started = startSerializer() && startDownloaders() && startMonitorThread();
  return started ? DownloadResult::Done : DownloadResult::Failure;
}

bool FileDownloadManager::startSerializer() {
  serializerThread = std::make_unique<WorkerThread>();
  if (!serializerThread->init(QueueType::Serialization, &globalData)) {
    downloadLog::error("failed to init file serializer thread");
    return false;
  }
  if (!serializerThread->run()) return false;
  serializerThread->resume();
  downloadLog::trace("file serializer thread id is %d", serializerThread->getThreadIndex());
  return true;
}

bool FileDownloadManager::startDownloaders() {
  std::uint64_t& maxThreads = globalData.getPreferences().maxThreads;
  const auto count =
      static_cast<std::uint32_t>(std::min(maxThreads, globalData.remainingSegments.load()));
  // The preferences tell the threads that there are. A resumed download that has nothing left to
  // fetch has none, but a count of 0 would be kept for the next file, which would never end.
  maxThreads = std::max<std::uint64_t>(count, 1);
  globalData.resetActivity(count);
  downloadLog::trace("Number of downloader threads are %d", count);
  globalData.fireEvent(DownloadEvent::Starting, nullptr, 0);
  if (threadPool.createThreads(count)) return true;
  downloadLog::trace("failed to init thread pool");
  return false;
}

bool FileDownloadManager::startMonitorThread() {
  deadConnectionCount = 0;
  bytesAtLastCheck = globalData.totalBytesReceived;
  adaptiveStepsSinceChange = 0;
  globalData.setState(DownloadState::Running);
  downloadLog::trace("starting the mac thread");
  try {
    monitorThread = std::jthread([this](const std::stop_token& stop) { runThisThread(stop); });
    return true;
  } catch (const std::system_error& error) {
    downloadLog::error("failed to create the file download thread. Fatal Error. %d",
                       platform::portableErrorNumber(error.code()));
    return false;
  }
}

void FileDownloadManager::endMonitorThread() {
  if (!monitorThread.joinable()) return;
  monitorThread.request_stop();
  if (!tryJoin(monitorThread)) downloadLog::error("failed to join with the current worker thread");
}

void FileDownloadManager::closeDownload() {
  endMonitorThread();
  if (serializerThread) {
    downloadLog::trace("download is not complete and hence stopping the download now");
  }
  stopThreads();
  globalData.getHttpSession().close();
  globalData.setState(DownloadState::Stopped);
  initialised = false;
}

void FileDownloadManager::stopThreads() {
  threadPool.stopAllThreads();
  if (serializerThread) {
    if (!serializerThread->stop()) {
      downloadLog::trace("Failed to terminate the file serializer thread.");
    }
    downloadLog::trace("waiting to terminate file serializer job");
    serializerThread.reset();
  }
  globalData.close();
}
