#include "download/library/manager/download_global_data.h"

#include <chrono>
#include <mutex>

#include "download/library/download_logger.h"
#include "download/library/jobs/download_job.h"
#include "download/library/jobs/file_serializer_job.h"
#include "platform/clock.h"

namespace {

// How much the segments that wait for a slow disk may hold before a whole-file read waits. The
// serializer takes each chunk as it comes, so a limit is reached only while the disk is slower than
// the network.
constexpr std::uint64_t kMiB = 0x100000;
constexpr std::uint64_t kSingleStreamBacklog = 32 * kMiB;
constexpr std::uint64_t kSegmentedBacklog = 4 * kMiB;
// How much the segments of a segmented download may hold: those that are being read and those that
// wait to be written, together; and those that are being read, whose responses each have a buffer
// that may hold as much again. A segment's first request waits for room. Together they keep a
// download within 64 MiB, whatever the segment size and the number of threads.
constexpr std::uint64_t kSegmentRoom = 28 * kMiB;
constexpr std::uint64_t kReadingRoom = 24 * kMiB;

bool checkQueued(bool queued) {
  if (!queued) {
    downloadLog::trace("DownloadGlobalData::createAndAddSerializationJob : failed to create a job");
  }
  return queued;
}

}  // namespace

std::int64_t secondsSinceEpoch() {
  const auto sinceEpoch = platform::Clock::wallTime().time_since_epoch();
  return std::chrono::floor<std::chrono::seconds>(sinceEpoch).count();
}

bool DownloadGlobalData::init(const DownloadInputParams& input) {
  sizeKnown = false;
  metaFile.emplace();
  {
    const std::lock_guard guard(errorsMutex);
    errorHandler = {};
    errorQueue.clear();
  }
  ErrorStruct report;
  if (preferences.initFromInput(input)) {
    initialised = httpSession.init(&preferences, report);
  } else {
    report.errorCode = DownloadError::InvalidInput;
    report.message = "Input parameter structure contains invalid values as preference";
  }
  const std::lock_guard guard(recordsMutex);
  status = {};
  errorInfo = std::move(report);
  return initialised;
}

bool DownloadGlobalData::close() {
  outputFile.close();
  metaFile->close();
  clearJobs();
  segments.freeAll();
  waitingSegmentBytes = 0;
  initialised = false;
  return true;
}

bool DownloadGlobalData::setPreferences(const DownloadPreferences& given) {
  return preferences.setPreferences(given);
}

void DownloadGlobalData::forgetProgress() {
  clearJobs();
  waitingSegmentBytes = 0;
  remainingSegments = 0;
  const std::lock_guard guard(recordsMutex);
  status = {};
}

bool DownloadGlobalData::keepsMetaFile() const {
  return preferences.resumable && !preferences.isSingleStreamFileDownload;
}

bool DownloadGlobalData::createAndAddSerializationJob(std::shared_ptr<Segment> segment,
                                                      std::uint32_t jobId,
                                                      std::uint64_t bufferOffset,
                                                      std::uint64_t length,
                                                      std::uint64_t fileOffset, bool lastChunk) {
  if (!segment) {
    downloadLog::trace("JobPoolContainer::createAndAddSerializationJob : invalid param");
    return false;
  }
  const std::uint64_t pinned = lastChunk ? segment->getLength() : 0;
  auto job = std::make_unique<FileSerializerJob>(jobId);
  if (!job->initialize(this, std::move(segment), fileOffset, length, bufferOffset, lastChunk)) {
    return false;
  }
  waitingSegmentBytes += pinned;
  if (checkQueued(enqueueJob(std::move(job), QueueType::Serialization))) return true;
  waitingSegmentBytes -= pinned;
  return false;
}

bool DownloadGlobalData::createAndAddDownloadingJob(std::shared_ptr<Segment> segment,
                                                    std::uint32_t jobId,
                                                    std::uint64_t bytesAlreadyDownloaded,
                                                    bool atFront) {
  if (!segment) {
    downloadLog::trace("JobPoolContainer::createAndAddDownloadingJob : invalid param");
    return false;
  }
  auto job = std::make_unique<DownloadJob>(jobId);
  if (!job->initialize(this, std::move(segment), bytesAlreadyDownloaded)) return false;
  return checkQueued(atFront ? enqueueJobAtFront(std::move(job), QueueType::Downloading)
                             : enqueueJob(std::move(job), QueueType::Downloading));
}

bool DownloadGlobalData::isSerializerBehind() const {
  return waitingSegmentBytes >=
         (preferences.isSingleStreamFileDownload ? kSingleStreamBacklog : kSegmentedBacklog);
}

bool DownloadGlobalData::takeSegmentRoom(std::uint64_t length) {
  std::uint64_t reading = readingSegmentBytes;
  do {
    const std::uint64_t held = reading + waitingSegmentBytes;
    // Whatever its size, a segment is read when no other holds memory.
    if (held != 0 && (held + length > kSegmentRoom || reading + length > kReadingRoom)) {
      return false;
    }
  } while (!readingSegmentBytes.compare_exchange_weak(reading, reading + length));
  return true;
}

int DownloadGlobalData::fireEvent(DownloadEvent event, const void* data, std::uint64_t size) {
  const auto entry = listeners.find(event);
  if (entry == listeners.end()) return 0;
  const std::lock_guard guard(listenersMutex);
  int answer = 0;
  for (DownloadListener* listener : entry->second) {
    answer = listener->onDownloadEvent(event, data, size);
    if (answer == DownloadListener::kStopDispatch) break;
  }
  return answer;
}

void DownloadGlobalData::addErrorRecord(const ErrorRecord& record) {
  const std::lock_guard guard(errorsMutex);
  errorQueue[record.type].push_back(record);
}

Verdict DownloadGlobalData::processErrors(ErrorStruct& out, ErrorType& type) {
  const std::lock_guard guard(errorsMutex);
  Verdict verdict = Verdict::None;
  if (errorQueue.empty()) return verdict;
  const auto lowest = errorQueue.extract(errorQueue.begin());
  for (const ErrorRecord& record : lowest.mapped()) {
    verdict = errorHandler.handleError(record);
    errorHandler.getErrorInfo(out);
    if (verdict != Verdict::None) type = record.type;
    if (verdict == Verdict::Pause || verdict == Verdict::Fatal) break;
  }
  return verdict;
}

void DownloadGlobalData::clearErrors(ErrorType type) {
  const std::lock_guard guard(errorsMutex);
  errorQueue.erase(type);
}

void DownloadGlobalData::reportError(const ErrorRecord& record) {
  ErrorStruct report;
  {
    const std::lock_guard guard(errorsMutex);
    errorHandler.handleError(record);
    errorHandler.getErrorInfo(report);
  }
  setErrorInfo(std::move(report));
}

ErrorStruct DownloadGlobalData::getErrorInfo() const {
  const std::lock_guard guard(recordsMutex);
  return errorInfo;
}

void DownloadGlobalData::setErrorInfo(ErrorStruct report) {
  const std::lock_guard guard(recordsMutex);
  errorInfo = std::move(report);
}

void DownloadGlobalData::setError(DownloadError code, const std::string& message,
                                  std::int64_t systemCode, bool recoverable) {
  const std::lock_guard guard(recordsMutex);
  errorInfo.errorCode = code;
  errorInfo.message = message;
  errorInfo.systemCode = systemCode;
  errorInfo.recoverable = recoverable;
}

void DownloadGlobalData::reportRefusal(const std::string& reason) {
  const std::lock_guard guard(recordsMutex);
  // A paused or ended download keeps its report: the caller must still learn what stopped it.
  switch (status.state) {
    case DownloadState::Paused:
    case DownloadState::Completed:
    case DownloadState::FinishingFailed:
    case DownloadState::Failed:
      return;
    default:
      break;
  }
  errorInfo.errorCode = DownloadError::InvalidInput;
  errorInfo.message = reason;
  errorInfo.systemCode = 0;
  errorInfo.recoverable = true;
}

void DownloadGlobalData::setFileSystemError(std::int64_t code, const std::string& path) {
  const std::lock_guard guard(recordsMutex);
  ErrorHandler::setFileSystemError(code, errorInfo, path);
}

DownloadStatus DownloadGlobalData::getStatus() const {
  const std::lock_guard guard(recordsMutex);
  return status;
}

void DownloadGlobalData::setState(DownloadState state) {
  const std::lock_guard guard(recordsMutex);
  status.state = state;
}

void DownloadGlobalData::setPaused(ErrorStruct report) {
  const std::lock_guard guard(recordsMutex);
  errorInfo = std::move(report);
  status.state = DownloadState::Paused;
}

void DownloadGlobalData::addBytesDownloaded(const Segment& segment) {
  const std::lock_guard guard(recordsMutex);
  // A single stream is written in order, and from its first byte again after a failure.
  if (preferences.isSingleStreamFileDownload) status.bytesDownloaded = segment.getStart();
  status.bytesDownloaded += segment.getLength();
}

void DownloadGlobalData::resetBytesForSingleStream() {
  const std::lock_guard guard(recordsMutex);
  if (preferences.isSingleStreamFileDownload) status.bytesDownloaded = 0;
}

ResponseHeaders DownloadGlobalData::getResponseHeaders() const {
  const std::lock_guard guard(recordsMutex);
  return responseHeaders;
}

void DownloadGlobalData::setStreamResult(ResponseHeaders headers, std::uint64_t length) {
  const std::lock_guard guard(recordsMutex);
  responseHeaders = std::move(headers);
  streamLength = length;
}

void DownloadGlobalData::resetActivity(std::uint32_t threadCount) {
  const std::lock_guard guard(recordsMutex);
  activity.clear();
  for (std::uint32_t thread = 0; thread < threadCount; ++thread) activity[thread] = {};
}

void DownloadGlobalData::markThreadStarted(std::uint32_t thread) {
  const std::lock_guard guard(recordsMutex);
  ActivityRecord& record = activity[thread];
  record.start = secondsSinceEpoch();
  record.lastActivity = 0;
  record.active = true;
}

void DownloadGlobalData::markActivity(std::uint32_t thread) {
  const std::lock_guard guard(recordsMutex);
  activity[thread].lastActivity = secondsSinceEpoch();
}

void DownloadGlobalData::markThreadEnded(std::uint32_t thread) {
  const std::lock_guard guard(recordsMutex);
  ActivityRecord& record = activity[thread];
  record.end = secondsSinceEpoch();
  record.active = false;
}

void DownloadGlobalData::addBytesReceived(std::uint32_t thread, std::uint64_t bytes) {
  {
    const std::lock_guard guard(recordsMutex);
    activity[thread].bytesReceived += bytes;
  }
  if (clientSingleStream) return;
  const std::lock_guard guard(errorsMutex);
  errorHandler.resetIntermittentCounters();
}

std::map<std::uint32_t, ActivityRecord> DownloadGlobalData::getActivity() const {
  const std::lock_guard guard(recordsMutex);
  return activity;
}
