#include "download/library/jobs/file_serializer_job.h"

#include <chrono>
#include <utility>

#include "download/library/download_logger.h"
#include "download/library/manager/download_global_data.h"
#include "platform/clock.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kWriteRetryDelay = 10ms;

}  // namespace

bool FileSerializerJob::initialize(DownloadGlobalData* data, std::shared_ptr<Segment> chunkSegment,
                                   std::uint64_t offsetInFile, std::uint64_t chunkLength,
                                   std::uint64_t offsetInBuffer, bool isLastChunk) {
  if (!data || !chunkSegment) {
    downloadLog::error("DownloadJob::initialize : invalid parameters");
    segment.reset();
    return false;
  }
  globalData = data;
  segment = std::move(chunkSegment);
  fileOffset = offsetInFile;
  length = chunkLength;
  bufferOffset = offsetInBuffer;
  lastChunk = isLastChunk;
  return true;
}

JobResult FileSerializerJob::execute(std::uint32_t /*threadIndex*/) {
  if (!segment) return JobResult::Failed;

  FileHandler& file = globalData->getOutputFile();
  if (!file.write(fileOffset, segment->getBuffer() + bufferOffset, length)) {
    globalData->addErrorRecord(errorOf(file));
    downloadLog::error("the fileS job (%d) failed to execute ", getJobId());
    // The job runs again until the monitor pauses the download; that must not flood the log.
    platform::Clock::sleepFor(kWriteRetryDelay);
    return JobResult::Failed;
  }
  recordProgress(bufferOffset + length);

  if (lastChunk) {
    globalData->markSegmentWritten(*segment);
    const int answer = globalData->fireEvent(DownloadEvent::SegmentWritten, segment->describe());
    answer == 0 ? acceptSegment() : rejectSegment();
  }
  setState(JobState::Done);
  return JobResult::Done;
}

void FileSerializerJob::recordProgress(std::uint64_t bytes) {
  if (!globalData->keepsMetaFile()) return;
  globalData->getMetaFile().writeSegmentProgress(segment->getIndex(), bytes);
}

void FileSerializerJob::acceptSegment() {
  globalData->addBytesDownloaded(*segment);
  globalData->getSegments().freeSegmentInPool(segment->getIndex());
  segment.reset();
  --globalData->remainingSegments;
}

void FileSerializerJob::rejectSegment() {
  globalData->addErrorRecord(rejectionOf(*segment));
  downloadLog::error("failed to validate the segment (%d)", getJobId());
  recordProgress(0);
  segment->releaseBuffer();
  if (!globalData->createAndAddDownloadingJob(std::exchange(segment, nullptr), getJobId(),
                                              /*bytesAlreadyDownloaded=*/0, /*atFront=*/true)) {
    downloadLog::error("failed to create a new downloading job. Fatal Error");
  }
}
