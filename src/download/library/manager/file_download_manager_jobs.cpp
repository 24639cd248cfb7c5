// How a prepared download is cut into its first jobs.

#include <algorithm>

#include "download/library/download_logger.h"
#include "download/library/manager/file_download_manager.h"

bool FileDownloadManager::createJobs() {
  DownloadLibraryPreferences& preferences = globalData.getPreferences();
  if (!preferences.downloadFromStart) {
    if (createJobsFromDisk()) return true;
    if (!globalData.getMetaFile().resetZUBDFile()) {
      downloadLog::trace("Failed to reset the zubd file");
    }
    globalData.forgetProgress();
    preferences.downloadFromStart = true;
  }
  return createDownloadJobs();
}

bool FileDownloadManager::createSingleStreamJob() {
  std::shared_ptr<Segment> segment;
  SegmentPool& segments = globalData.getSegments();
  if (!segments.allocate(1) || !segments.createAndGetSegmentFromPool(0, &segment)) {
    downloadLog::error("failed to create a new segment");
    return false;
  }
  if (!addJob(segment, 0)) return false;
  downloadLog::trace("number of segments created %d", 1);
  return true;
}

bool FileDownloadManager::createDownloadJobs() {
  const DownloadLibraryPreferences& preferences = globalData.getPreferences();
  const std::uint64_t length = globalData.getBytesToDownload();
  if (length == 0 || preferences.isSingleStreamFileDownload) return createSingleStreamJob();

  const std::uint64_t segmentSize = preferences.segmentSize;
  downloadLog::trace("Segment Size for current session is %d", static_cast<int>(segmentSize));
  if (!globalData.getSegments().allocate(length / segmentSize + 1)) return false;
  for (std::uint64_t index = 0; index * segmentSize < length; ++index) {
    const auto segment = createSegment(index);
    if (!segment || !addJob(segment, 0)) return false;
  }
  downloadLog::trace("number of segments created %d",
                     static_cast<int>(globalData.remainingSegments));
  return true;
}

bool FileDownloadManager::createJobsFromDisk() {
  const std::uint64_t length = globalData.getBytesToDownload();
  const std::uint64_t segmentSize = globalData.getPreferences().segmentSize;
  if (!globalData.getSegments().allocate(length / segmentSize + 1)) return false;
  downloadLog::trace("num of jobs to be created is %d", static_cast<int>(length / segmentSize));

  for (std::uint64_t index = 0; index * segmentSize < length; ++index) {
    const auto segment = createSegment(index);
    if (!segment) return false;
    const std::uint64_t written = readBytesWritten(*segment);
    if (written == segment->getLength()) {
      downloadLog::trace("already downloaded bytes for segment %d is %d", static_cast<int>(index),
                         static_cast<int>(written));
      globalData.addBytesDownloaded(*segment);
      globalData.getSegments().freeSegmentInPool(index);
    } else if (!readBack(*segment, written) || !addJob(segment, written)) {
      return false;
    }
  }
  globalData.fireEvent(DownloadEvent::Progress, globalData.getStatus());
  downloadLog::trace("number of jobs created when resuming from disk  are %d",
                     static_cast<int>(globalData.remainingSegments));
  return true;
}

std::shared_ptr<Segment> FileDownloadManager::createSegment(std::uint64_t index) {
  const std::uint64_t segmentSize = globalData.getPreferences().segmentSize;
  const std::uint64_t offset = index * segmentSize;
  const std::uint64_t length = std::min(segmentSize, globalData.getBytesToDownload() - offset);

  std::shared_ptr<Segment> segment;
  if (globalData.getSegments().createAndGetSegmentFromPool(index, &segment)) {
    segment->setRange(globalData.getStartAddress() + offset, length, index);
  } else if (length == segmentSize) {
    downloadLog::error("failed to create a new segment");
  } else {
    downloadLog::error("failed to create the last segment");
  }
  return segment;
}

std::uint64_t FileDownloadManager::readBytesWritten(const Segment& segment) {
  std::uint64_t count = 0;
  const bool read = globalData.getMetaFile().readSegmentProgress(segment.getIndex(), count);
  return read && count <= segment.getLength() ? count : 0;
}

bool FileDownloadManager::readBack(Segment& segment, std::uint64_t count) {
  if (count == 0) return true;
  downloadLog::trace("partially downloaded bytes for segment %d is %d",
                     static_cast<int>(segment.getIndex()), static_cast<int>(count));
  const std::uint64_t offset = segment.getStart() - globalData.getStartAddress();
  return segment.allocateBuffer() &&
         globalData.getOutputFile().read(offset, segment.getRoom().data(), count);
}

bool FileDownloadManager::addJob(const std::shared_ptr<Segment>& segment, std::uint64_t bytesDone) {
  const auto jobId = static_cast<std::uint32_t>(segment->getIndex());
  if (!globalData.createAndAddDownloadingJob(segment, jobId, bytesDone, /*atFront=*/false)) {
    return false;
  }
  ++globalData.remainingSegments;
  return true;
}
