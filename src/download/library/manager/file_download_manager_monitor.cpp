// The monitor thread: it is in charge of a download while that runs, and it ends the download.

#include <algorithm>
#include <chrono>

#include "download/library/download_logger.h"
#include "download/library/http/http_communicator.h"
#include "download/library/manager/file_download_manager.h"
#include "download/library/manager/throughput_controller.h"
#include "utility/strings/string_utils.h"

using namespace std::chrono_literals;
using platform::Clock;

namespace {

constexpr auto kTick = 10ms;
constexpr auto kPausedDelay = 100ms;

// Which ticks of a cycle have which duty.
constexpr int kTicksPerCycle = 100;
constexpr int kProgressPeriod = 20;
constexpr int kErrorPeriod = 50;
constexpr int kStatisticsTick = 10;
constexpr int kDeadConnectionTick = 20;
constexpr int kAdaptiveTick = 50;
constexpr int kNewAdaptivePeriod = 33;

constexpr std::int64_t kMaxIdleSeconds = 100;
constexpr std::uint32_t kMaxDeadConnections = 100;
constexpr std::int64_t kDeadConnectionsCode = 503;

/// The longest wait that the clock counts from now without overflow. A caller may allow a longer
/// one, which is as good as for ever.
constexpr std::uint64_t kLongestWaitSeconds =
    std::chrono::duration_cast<std::chrono::seconds>(Clock::Duration::max() / 2).count();

bool isAdaptiveTick(int tick, const DownloadLibraryPreferences& preferences) {
  if (preferences.isSingleStreamFileDownload) return false;
  if (preferences.useNewAdaptiveAlgorithm) return tick != 0 && tick % kNewAdaptivePeriod == 0;
  return tick == kAdaptiveTick;
}

}  // namespace

void FileDownloadManager::runThisThread(const std::stop_token& stop) {
  try {
    ThroughputController controller(globalData);
    activateFirstThreads();
    for (int tick = 1; Clock::sleepFor(kTick, stop); tick = (tick + 1) % kTicksPerCycle) {
      runTick(tick, controller, stop);
      const DownloadState state = globalData.getStatus().state;
      if (state != DownloadState::Running && state != DownloadState::Paused) return;
    }
  } catch (...) {
    abandon();
  }
}

void FileDownloadManager::activateFirstThreads() {
  if (!globalData.getPreferences().adaptiveThreads) {
    threadPool.activateAllThreads();
    return;
  }
  while (2 * threadPool.getActiveThreadCount() < threadPool.getThreadCount()) {
    threadPool.activateNextThread();
  }
}

void FileDownloadManager::runTick(int tick, ThroughputController& controller,
                                  const std::stop_token& stop) {
  const DownloadStatus status = globalData.getStatus();
  if (tick % kProgressPeriod == 0) globalData.fireEvent(DownloadEvent::Progress, status);
  if (tick == kStatisticsTick) reportStatistics();

  if (status.state == DownloadState::Paused) {
    Clock::sleepFor(kPausedDelay, stop);
  } else if (globalData.hasLostJob()) {
    abandon();
  } else if (globalData.remainingSegments == 0) {
    complete(stop);
  } else {
    if (tick % kErrorPeriod == 0) handleErrors(stop);
    // From a pause on, no thread may be woken, and a caller may be changing the preferences.
    if (globalData.getStatus().state != DownloadState::Running || stop.stop_requested()) return;
    if (tick == kDeadConnectionTick) checkDeadConnections();
    if (isAdaptiveTick(tick, globalData.getPreferences())) adaptThreadCount(controller);
  }
}

void FileDownloadManager::reportStatistics() {
  const QueueStatistics queues{
      .serializationJobs =
          static_cast<std::uint32_t>(globalData.getJobCount(QueueType::Serialization)),
      .activeThreads = threadPool.getActiveThreadCount(),
      .downloadingJobs = static_cast<std::uint32_t>(globalData.getJobCount(QueueType::Downloading)),
  };
  globalData.fireEvent(DownloadEvent::QueueReport, queues);
  for (const auto& [thread, record] : globalData.getActivity()) {
    const ThreadStatistics figures{thread, threadPool.getThreadState(thread), record.bytesReceived};
    globalData.fireEvent(DownloadEvent::ThreadReport, figures);
  }
}

void FileDownloadManager::checkDeadConnections() {
  if (globalData.getPreferences().isSingleStreamFileDownload) return;
  // Data ends a run of dead connections, whichever thread read it. A segment read whole since the
  // last check has left no reader in the middle of a body, so the records alone would miss it.
  if (const std::uint64_t received = globalData.totalBytesReceived; received != bytesAtLastCheck) {
    bytesAtLastCheck = received;
    deadConnectionCount = 0;
  }
  // Apart from the answer to a proxy's challenge, a range's response is awaited without a time
  // limit, its head as well as its body: a server that falls silent is ended here.
  const std::int64_t now = secondsSinceEpoch();
  for (const auto& [thread, record] : globalData.getActivity()) {
    if (!record.active) continue;
    const bool hadData = record.lastActivity != 0;
    const std::int64_t idle = now - (hadData ? record.lastActivity : record.start);
    if (idle > kMaxIdleSeconds) {
      downloadLog::info(
          "Canceling the job for thread %d. The thread seems to be hanged since no activity for the last %ld seconds. time reported is %ld",
          thread, idle, record.lastActivity);
      threadPool.cancelThreadJob(thread);
      ++deadConnectionCount;
    } else if (hadData) {
      deadConnectionCount = 0;
    }
  }
  if (deadConnectionCount <= kMaxDeadConnections) return;

  downloadLog::info("dead connections count reached maximum limit of %d", kMaxDeadConnections);
  globalData.addErrorRecord({
      .type = ErrorType::ERROR_DEAD_CONNECTIONS,
      .code = kDeadConnectionsCode,
      .message =
          "Dead connections maximum limit reached. Either the server is not responding or the network bandwidth is too low. Try after some time.",
  });
  deadConnectionCount = 0;
}

void FileDownloadManager::adaptThreadCount(ThroughputController& controller) {
  const std::uint32_t active = threadPool.getActiveThreadCount();
  ++adaptiveStepsSinceChange;
  controller.addSample();
  controller.publishStatistics();

  // The more threads there are, the longer a change takes to show in the throughput.
  const bool settled = adaptiveStepsSinceChange > active / 4 + 4;
  if (!globalData.getPreferences().adaptiveThreads || !settled) return;
  bool available = false;
  const AdaptiveState decision = controller.getDecision(available);
  if (!available) return;

  adaptiveStepsSinceChange = 0;
  if (decision == AdaptiveState::Excite && active < threadPool.getThreadCount()) {
    downloadLog::info("incrementing the thread. now the active thread count is %d", active + 1);
    threadPool.activateNextThread();
  } else if (decision == AdaptiveState::Damp && active >= 2) {
    downloadLog::info("decrementing the thread count. now the active thread count is %d",
                      active - 1);
    threadPool.deactivateLastThread();
  } else if (decision != AdaptiveState::Nop) {
    controller.setState(AdaptiveState::Nop);
  }
}

void FileDownloadManager::handleErrors(const std::stop_token& stop) {
  ErrorStruct report;
  ErrorType type = ErrorType::ERROR_NONE;
  const Verdict verdict = globalData.processErrors(report, type);
  if (verdict == Verdict::None) return;
  globalData.resetBytesForSingleStream();

  if (verdict == Verdict::Pause) {
    globalData.setErrorInfo(report);
    pause(report, stop);
    globalData.clearErrors(type);
    globalData.fireEvent(DownloadEvent::Error, report);
  } else if (verdict == Verdict::Retry) {
    downloadLog::info(
        "some intermittent error. Retrying now. Error code is %d and error type is %d",
        static_cast<int>(report.systemCode), report.errorCode);
  } else if (verdict == Verdict::WaitAndRetry) {
    waitAndRetry(report, stop);
  } else {
    fail(std::move(report), stop);
  }
}

void FileDownloadManager::pause(const ErrorStruct& report, const std::stop_token& stop) {
  if (globalData.getStatus().state != DownloadState::Running) {
    downloadLog::trace("JHS is not running. so, cannot pause it now");
    return;
  }
  threadPool.pauseAllThreads(stop);
  serializerThread->pause();
  if (stop.stop_requested()) return;
  globalData.resetBytesForSingleStream();
  // A caller refused meanwhile may have replaced the report.
  globalData.setPaused(report);
}

void FileDownloadManager::waitAndRetry(const ErrorStruct& report, const std::stop_token& stop) {
  // The job's thread goes idle by itself, but if it did so after the resume nothing would wake it.
  threadPool.pauseAllThreads(stop);
  const auto wait = std::chrono::seconds(std::min(report.retryWaitSeconds, kLongestWaitSeconds));
  if (!Clock::sleepFor(wait, stop)) return;
  downloadLog::info(
      "some intermittent error. Retrying now (after wait). Error code is %d and error type is %d",
      static_cast<int>(report.systemCode), report.errorCode);
  threadPool.resumeActiveThreads();
}

void FileDownloadManager::fail(ErrorStruct report, const std::stop_token& stop) {
  stopThreads();
  const bool changed = !globalData.isClientSingleStream() && isFileChangedOnServer(stop);
  if (stop.stop_requested()) return;
  if (changed) {
    globalData.cleanUpOutput();
    report.verdict = Verdict::FileChanged;
    report.errorCode = DownloadError::FileChanged;
    report.message = "Bits have changed on the server. All files should be downloaded again now";
    report.recoverable = false;
  }
  downloadLog::trace("Fatal error has occurred. Error code is %d and error type is %d",
                     static_cast<int>(report.systemCode), report.errorCode);
  globalData.setErrorInfo(report);
  globalData.setState(DownloadState::Failed);
  globalData.fireEvent(DownloadEvent::Error, report);
}

bool FileDownloadManager::isFileChangedOnServer(const std::stop_token& stop) {
  std::string tag;
  return !fetchETAGValueFromServer(tag, stop) || tag != globalData.getResponseHeaders().eTag;
}

bool FileDownloadManager::fetchETAGValueFromServer(std::string& tag, const std::stop_token& stop) {
  JHSHTTPCommunicator::HttpCommunicator communicator;
  const auto failed = [&](const char* line) {
    downloadLog::trace("%s", line);
    globalData.reportError(errorOf(communicator));
    return false;
  };
  if (!communicator.init(&globalData.getHttpSession(), &globalData.getPreferences())) {
    return failed(
        "fetchETAGValueFromServer: failed to init the http downloader to get the ETAG value");
  }
  const std::stop_callback cancel(stop, [&] { communicator.closeStream(); });
  if (!communicator.createAndSendRequest(globalData.getPreferences().path)) {
    return failed(
        "fetchETAGValueFromServer: failed to create and send the new request to get the ETAG value");
  }
  return communicator.getResponseHeaderValue("ETag", tag) ||
         failed("fetchETAGValueFromServer: failed to get the ETAG value from the head request");
}

void FileDownloadManager::complete(const std::stop_token& stop) {
  globalData.fireEvent(DownloadEvent::Progress, globalData.getStatus());
  reportStatistics();

  if (makeFinalFile(stop)) {
    const std::string path = globalData.getFinalPath();
    globalData.fireEvent(DownloadEvent::Completed, path.data(), path.size());
    const auto elapsed = std::chrono::floor<std::chrono::milliseconds>(Clock::now() - startTime);
    downloadLog::info("File download complete: %s size: %llu Bytes, Time Taken:%lf milliseconds ",
                      downloadLog::withoutSecrets(globalData.getPreferences().serverfullpath),
                      globalData.getStatus().bytesDownloaded, static_cast<double>(elapsed.count()));
    globalData.setState(DownloadState::Completed);
  } else {
    if (stop.stop_requested()) return;
    downloadLog::error("An error has occurred while renaming the temporary named downloaded file.");
    globalData.setState(DownloadState::FinishingFailed);
    globalData.fireEvent(DownloadEvent::Error, globalData.getErrorInfo());
  }
  globalData.fireEvent(DownloadEvent::Progress, globalData.getStatus());
}

bool FileDownloadManager::makeFinalFile(const std::stop_token& stop) {
  // With no segment left, the serializer has made its last use of both files.
  if (!globalData.getMetaFile().deleteZUBDFile()) {
    downloadLog::trace(
        "[WARN]: Failed to delete the zubd file. May be due to some unclosed handle.");
  }
  const bool written = globalData.finishOutputFile();
  stopThreads();
  if (!written) return false;

  if (globalData.getPreferences().isSingleStreamFileDownload &&
      StringUtils::EqualsIgnoringCase(globalData.getResponseHeaders().contentEncoding, "gzip")) {
    downloadLog::info("gzip encoding received in respose header. Going to unzip...");
    return globalData.gunzipToFinal("", stop);
  }
  downloadLog::info("No encoding received in respose header. Going to rename...");
  return globalData.renameToFinal("");
}

void FileDownloadManager::abandon() {
  stopThreads();
  if (globalData.getStatus().state != DownloadState::Running) return;
  globalData.setErrorInfo(
      {.errorCode = DownloadError::Http, .recoverable = false, .verdict = Verdict::Fatal});
  globalData.setState(DownloadState::Failed);
}
