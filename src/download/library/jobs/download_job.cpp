#include "download/library/jobs/download_job.h"

#include <chrono>
#include <utility>

#include "download/library/download_logger.h"
#include "download/library/manager/download_global_data.h"
#include "platform/clock.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kReadInterval = 10ms;

}  // namespace

bool DownloadJob::initialize(DownloadGlobalData* data, std::shared_ptr<Segment> firstSegment,
                             std::uint64_t bytesAlreadyDownloaded) {
  if (!data || !firstSegment) {
    downloadLog::error("DownloadJob::initialize : invalid parameters");
    return false;
  }
  globalData = data;
  segment = std::move(firstSegment);
  wholeFile = segment->getLength() == 0 || data->getPreferences().isSingleStreamFileDownload;
  segment->clearBytesHeld(/*kept=*/bytesAlreadyDownloaded);
  savedBytes = furthestBytes = bytesAlreadyDownloaded;
  return true;
}

JobResult DownloadJob::execute(std::uint32_t thread) {
  threadIndex = thread;
  failure = ErrorType::ERROR_NONE;
  if (!wholeFile && segment->getBytesHeld() == segment->getLength()) {
    return handOverFinishedSegment();
  }

  // `init` undoes a cancel that came before it, but such a cancel has changed the state first.
  communicator.init(&globalData->getHttpSession(), &globalData->getPreferences());
  Pass pass = Pass::Interrupted;
  if (isRunning()) {
    globalData->markThreadStarted(threadIndex);
    pass =
        wholeFile ? downloadAllPendingBytesForWholeFile() : downloadAllPendingBytesForOneSegment();
    globalData->markThreadEnded(threadIndex);
  }
  communicator.closeStream();

  if (pass == Pass::Interrupted) return finishInterrupted();
  if (pass == Pass::Failed) return finishFailed();
  setState(JobState::Done);
  return JobResult::Done;
}

bool DownloadJob::stopJob() {
  BaseJob::stopJob();
  return communicator.closeStream();
}

bool DownloadJob::terminate() {
  if (getState() != JobState::Stopped && getState() != JobState::Done) {
    downloadLog::trace("forcing to terminate the download job (%d)", getJobId());
  }
  return stopJob();
}

bool DownloadJob::reset() {
  savedBytes = 0;
  if (wholeFile) return true;

  // Chunks of the old buffer may still wait for the serializer.
  segment =
      std::make_shared<Segment>(segment->getStart(), segment->getLength(), segment->getIndex());
  return globalData->getSegments().freeSegmentInPool(segment->getIndex());
}

JobResult DownloadJob::finishInterrupted() {
  const bool cancelled = getState() == JobState::StopRequested;
  setState(JobState::Stopped);
  if (cancelled) {
    downloadLog::info("the download job (%d) is cancelled", getJobId());
    return JobResult::Cancelled;
  }
  downloadLog::trace("the download job (%d) is PAUSED", getJobId());
  return JobResult::Paused;
}

JobResult DownloadJob::finishFailed() {
  setState(JobState::Stopped);
  downloadLog::error("the download job (%d) failed to execute. The job state is STOPPED_STATE ",
                     getJobId());
  // Both wait for the monitor's verdict. Run again at once, a job would offer a refused password
  // again and again, which may lock the account.
  if (failure == ErrorType::http_backoff_error || failure == ErrorType::ERROR_HTTP_PROXY_AUTH) {
    setState(JobState::AwaitingVerdict);
    downloadLog::error("the download job (%d) failed to execute. The job state is PAUSED_STATE ",
                       getJobId());
    return JobResult::Paused;
  }
  if (ErrorHandler::isFatalErrorType(failure)) {
    setState(JobState::Error);
    downloadLog::error("the download job (%d) failed to execute. The job state is ERROR_STATE ",
                       getJobId());
  }
  return JobResult::Failed;
}

bool DownloadJob::waitForNextRead() {
  platform::Clock::sleepFor(kReadInterval);
  // A segment that has begun has its buffer, and reading into it only empties the response's.
  return wholeFile ? waitForRoom() : isRunning();
}

bool DownloadJob::waitForRoom() {
  while (isRunning() && globalData->isSerializerBehind()) {
    // A slow disk is not a dead connection.
    globalData->markActivity(threadIndex);
    platform::Clock::sleepFor(kReadInterval);
  }
  return isRunning();
}

bool DownloadJob::waitForSegmentRoom(std::uint64_t length) {
  if (!isRunning()) return false;
  if (globalData->takeSegmentRoom(length)) return true;

  // The server has been asked nothing yet. Its silence counts from the request on, and the wait is
  // no data: the thread stands aside until then, so that the monitor neither cancels it as dead
  // nor takes it for a connection that lives.
  globalData->markThreadEnded(threadIndex);
  do {
    platform::Clock::sleepFor(kReadInterval);
    if (!isRunning()) return false;
  } while (!globalData->takeSegmentRoom(length));
  globalData->markThreadStarted(threadIndex);
  return true;
}

bool DownloadJob::validateSegment() {
  if (globalData->fireEvent(DownloadEvent::SegmentFilled, segment->describe()) == 0) return true;
  failWith(rejectionOf(*segment));
  downloadLog::error("download job: failed to validate the segment (%d)",
                     static_cast<int>(segment->getIndex()));
  return false;
}

void DownloadJob::countProgress() {
  // Bytes that come for the second time must not renew the retries, or a connection that always
  // drops at the same place would be tried for ever.
  if (savedBytes <= furthestBytes) return;
  globalData->addBytesReceived(threadIndex, savedBytes - furthestBytes);
  furthestBytes = savedBytes;
}

DownloadJob::Pass DownloadJob::failWith(const ErrorRecord& record) {
  failure = record.type;
  globalData->addErrorRecord(record);
  return Pass::Failed;
}

DownloadJob::Pass DownloadJob::failRequest() {
  return isRunning() ? failWith(errorOf(communicator)) : Pass::Interrupted;
}

DownloadJob::Pass DownloadJob::refuseResponse() {
  const int status = static_cast<int>(communicator.responseStatus());
  downloadLog::error("the download job (%d) got other bytes than it asked for. Status %d, range %s",
                     getJobId(), status, communicator.responseField("Content-Range"));
  return failWith({.type = ErrorType::ERROR_HTTP_FATAL, .code = status});
}
