// The ranged read: one segment of a file that is downloaded in many.

#include <span>

#include "download/library/download_logger.h"
#include "download/library/jobs/content_range.h"
#include "download/library/jobs/download_job.h"
#include "download/library/manager/download_global_data.h"
#include "utility/scope_exit.h"

using JHSHTTPCommunicator::ReadResult;

namespace {

constexpr std::uint64_t kChunkSize = 0x40000;

constexpr const char* kWrongLocation =
    "segment's (start Download Address) is greater than file part download preference's (start Download Address that mean data will be written at wrong location.";
constexpr const char* kNoSerializationJob = "failed to create a serialization job";

}  // namespace

DownloadJob::Pass DownloadJob::downloadAllPendingBytesForOneSegment() {
  // A segment that is being read holds its whole buffer, and its response may hold as much again,
  // so the segments read at once are what a larger segment size multiplies.
  const std::uint64_t length = segment->getLength();
  if (!waitForSegmentRoom(length)) return Pass::Interrupted;
  // A last chunk handed over keeps the buffer counted among those that wait.
  const TAVOUtils::ScopeExit freeRoom([&] { globalData->freeSegmentRoom(length); });
  const std::uint64_t firstByte = segment->getStart() + segment->getBytesHeld();
  if (!communicator.initHttpDownload(firstByte, segment->getEnd())) {
    downloadLog::trace(
        "downloadAllPendingBytesForOneSegment: failed to init the http downloader for job(%d)",
        getJobId());
    return failRequest();
  }
  if (!segment->allocateBuffer()) return Pass::Failed;

  Pass pass = Pass::Continuing;
  while (pass == Pass::Continuing) {
    pass = waitForNextRead() ? readRange(firstByte) : Pass::Interrupted;
  }
  const std::uint64_t heldBefore = firstByte - segment->getStart();
  if (pass == Pass::Interrupted && segment->getBytesHeld() > heldBefore &&
      !promisesTheRest(firstByte)) {
    segment->clearBytesHeld(/*kept=*/heldBefore);
  }
  return pass;
}

DownloadJob::Pass DownloadJob::readRange(std::uint64_t firstByte) {
  // A full segment still has to see the end of the response, and not one byte more.
  char surplus = 0;
  const auto room = segment->getRoom().empty() ? std::span(&surplus, 1) : segment->getRoom();
  std::uint64_t count = 0;
  const ReadResult result = communicator.downloadRemainingData(room.data(), count, room.size());
  if (result != ReadResult::MoreData && result != ReadResult::EndOfBody) {
    if (isRunning()) downloadLog::trace("error in downloading by job (%d)", getJobId());
    return failRequest();
  }
  if (count > 0) {
    globalData->markActivity(threadIndex);
    globalData->totalBytesReceived += count;
  } else if (result == ReadResult::MoreData) {
    return Pass::Continuing;
  }

  if (!isAnswerFor(firstByte, segment->getBytesHeld() + count)) return refuseResponse();
  segment->addBytesHeld(count);
  if (result == ReadResult::EndOfBody) return finishSegment();
  const bool isDue = segment->getBytesHeld() - savedBytes >= kChunkSize;
  if (!isDue || !promisesTheRest(firstByte)) return Pass::Continuing;
  if (handOverChunk(/*lastChunk=*/false)) return Pass::Continuing;
  downloadLog::error("failed to create a partial serialization job for download job(%d)",
                     getJobId());
  return Pass::Failed;
}

bool DownloadJob::isAnswerFor(std::uint64_t firstByte, std::uint64_t bytesHeld) const {
  const auto range = parseContentRange(communicator.responseField("Content-Range"));
  if (communicator.responseStatus() != platform::HttpStatus::PartialContent || !range) return false;
  if (range->first != firstByte || range->last > segment->getEnd()) return false;
  if (segment->getStart() + bytesHeld > range->last + 1) return false;

  if (range->fileSize && range->fileSize != globalData->getFileSize()) return false;
  const std::string tag = communicator.responseField("ETag");
  const std::string probedTag = globalData->getResponseHeaders().eTag;
  return tag.empty() || probedTag.empty() || tag == probedTag;
}

bool DownloadJob::promisesTheRest(std::uint64_t firstByte) const {
  return communicator.responseLength() == std::to_string(segment->getEnd() + 1 - firstByte);
}

DownloadJob::Pass DownloadJob::finishSegment() {
  if (segment->getBytesHeld() < segment->getLength()) {
    return failWith({.type = ErrorType::ERROR_HTTP_CONNECTION_ERR,
                     .code = platform::StreamError::kConnectionLost,
                     .message = JHSHTTPCommunicator::kConnectionDropped});
  }
  if (!validateSegment()) return Pass::Failed;
  if (handOverChunk(/*lastChunk=*/true)) return Pass::Complete;
  downloadLog::error("failed to create the last chunk serialization job for download job(%d)",
                     getJobId());
  return Pass::Failed;
}

JobResult DownloadJob::handOverFinishedSegment() {
  downloadLog::trace("segment (%d)is already downloaded. marking it complete",
                     static_cast<int>(segment->getIndex()));
  setState(JobState::Stopped);
  savedBytes = 0;
  if (startsBeforeThePart()) {
    downloadLog::trace("%s", kWrongLocation);
    downloadLog::trace("%s", kNoSerializationJob);
    return JobResult::Failed;
  }
  if (handOverChunk(/*lastChunk=*/true)) return JobResult::Done;
  downloadLog::error("%s", kNoSerializationJob);
  return JobResult::Failed;
}

bool DownloadJob::handOverChunk(bool lastChunk) {
  if (startsBeforeThePart()) {
    downloadLog::error("%s", kWrongLocation);
    return false;
  }
  const std::uint64_t length = segment->getBytesHeld() - savedBytes;
  const std::uint64_t fileOffset = segment->getStart() - globalData->getStartAddress() + savedBytes;
  if (!globalData->createAndAddSerializationJob(segment, getJobId(), savedBytes, length, fileOffset,
                                                lastChunk)) {
    return false;
  }
  savedBytes += length;
  countProgress();
  return true;
}

bool DownloadJob::startsBeforeThePart() const {
  return segment->getStart() < globalData->getStartAddress();
}
