// The whole-file read: a single stream, cut into segments as it arrives.

#include <chrono>
#include <utility>

#include "download/library/download_logger.h"
#include "download/library/jobs/content_range.h"
#include "download/library/jobs/download_job.h"
#include "download/library/manager/download_global_data.h"

using namespace std::chrono_literals;
using JHSHTTPCommunicator::ReadResult;
using platform::Clock;

namespace {

constexpr auto kSilenceLimit = 60s;
constexpr std::int64_t kTimedOutCode = 60;

}  // namespace

DownloadJob::Pass DownloadJob::downloadAllPendingBytesForWholeFile() {
  downloadLog::trace("Inside downloadAllPendingBytesForWholeFile API");
  reset();
  if (!communicator.initWholeFileDownload()) {
    downloadLog::trace("failed to init the http downloader for download job(%d)", getJobId());
    return failRequest();
  }
  globalData->markActivity(threadIndex);
  if (!getNewSegment(0)) return Pass::Failed;

  auto lastData = Clock::now();
  Pass pass = Pass::Continuing;
  while (pass == Pass::Continuing) {
    pass = waitForNextRead() ? readStream(lastData) : Pass::Interrupted;
  }
  return pass;
}

DownloadJob::Pass DownloadJob::readStream(Clock::TimePoint& lastData) {
  const auto room = segment->getRoom();
  std::uint64_t count = 0;
  const ReadResult result = communicator.downloadRemainingData(room.data(), count, room.size());
  globalData->markActivity(threadIndex);
  if (result != ReadResult::MoreData && result != ReadResult::EndOfBody) {
    downloadLog::trace("fatal error in downloading by job (%d)", getJobId());
    return failRequest();
  }

  segment->addBytesHeld(count);
  if (result == ReadResult::EndOfBody) return finishStream();
  if (count > 0) {
    lastData = Clock::now();
    return count == room.size() ? continueInNextSegment() : Pass::Continuing;
  }
  if (Clock::now() - lastData < kSilenceLimit) return Pass::Continuing;

  downloadLog::error("Inside downloadAllPendingBytesForWholeFile. Single stream call timed-out.");
  return failWith({
      .type = ErrorType::http_timeout_error,
      .code = kTimedOutCode,
      .message =
          "Either the server is not responding or the network bandwidth is too low. Try after some time.",
  });
}

DownloadJob::Pass DownloadJob::continueInNextSegment() {
  const std::uint64_t index = segment->getIndex();
  if (!validateSegment()) return Pass::Failed;
  if (!handOverSegment()) {
    downloadLog::error("failed to create a partial serialization job");
    return Pass::Failed;
  }
  return getNewSegment(index + 1) ? Pass::Continuing : Pass::Failed;
}

DownloadJob::Pass DownloadJob::finishStream() {
  segment->setRange(savedBytes, segment->getBytesHeld(), segment->getIndex());
  if (!isWholeFile(savedBytes + segment->getLength())) return refuseResponse();
  if (!validateSegment()) return Pass::Failed;
  if (!handOverSegment()) {
    downloadLog::error("failed to create the last chunk serialization job");
    return Pass::Failed;
  }

  ResponseHeaders headers{communicator.responseField("ETag"),
                          communicator.responseField("Content-Encoding")};
  if (headers.eTag.empty()) {
    downloadLog::trace("No ETAG header found in the single stream download.");
  }
  if (headers.contentEncoding.empty()) {
    downloadLog::trace("No encoding found in the single stream download response header.");
  } else {
    downloadLog::trace("Encoding found in the single stream download response header.");
  }
  globalData->setStreamResult(std::move(headers), savedBytes);

  // The stream's own count. It goes last, because the monitor may finish the file right after.
  --globalData->remainingSegments;
  return Pass::Complete;
}

bool DownloadJob::isWholeFile(std::uint64_t length) const {
  using enum platform::HttpStatus;
  const auto status = communicator.responseStatus();
  if (status != PartialContent) return status == Ok || status == NonAuthoritative;
  return parseContentRange(communicator.responseField("Content-Range")) ==
         ContentRange{0, length - 1, length};
}

bool DownloadJob::handOverSegment() {
  const auto index = static_cast<std::uint32_t>(segment->getIndex());
  const std::uint64_t length = segment->getLength();

  // Counted before it is queued, so that the count cannot reach 0 while the chunk waits.
  ++globalData->remainingSegments;
  if (!globalData->createAndAddSerializationJob(std::exchange(segment, nullptr), index,
                                                /*bufferOffset=*/0, length, savedBytes,
                                                /*lastChunk=*/true)) {
    --globalData->remainingSegments;
    return false;
  }
  savedBytes += length;
  countProgress();
  return true;
}

bool DownloadJob::getNewSegment(std::uint64_t index) {
  if (!globalData->getSegments().createNextSegmentInPool(index, &segment)) {
    downloadLog::trace("DownloadJob::getNewSegment : failed to create a new segment");
    return false;
  }
  segment->setRange(savedBytes, globalData->getPreferences().segmentSize, index);
  return segment->allocateBuffer();
}
