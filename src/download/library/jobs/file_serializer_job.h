#pragma once

#include <cstdint>
#include <memory>

#include "download/library/jobs/base_job.h"
#include "download/library/jobs/segment.h"

class DownloadGlobalData;

/// Writes one chunk of a segment to the temporary file, and then records it in the meta file. The
/// one serializer thread runs these jobs in the order in which they were queued.
class FileSerializerJob final : public BaseJob {
 public:
  using BaseJob::BaseJob;

  /// `data` must outlive the job. The last chunk completes its segment.
  bool initialize(DownloadGlobalData* data, std::shared_ptr<Segment> chunkSegment,
                  std::uint64_t offsetInFile, std::uint64_t chunkLength,
                  std::uint64_t offsetInBuffer, bool isLastChunk);

  JobResult execute(std::uint32_t threadIndex) override;
  bool terminate() override { return true; }
  bool reset() override { return true; }

 private:
  void recordProgress(std::uint64_t bytes);
  void acceptSegment();
  void rejectSegment();

  DownloadGlobalData* globalData = nullptr;
  std::shared_ptr<Segment> segment;  // null until initialize
  std::uint64_t bufferOffset = 0;
  std::uint64_t length = 0;
  std::uint64_t fileOffset = 0;
  bool lastChunk = true;
};
