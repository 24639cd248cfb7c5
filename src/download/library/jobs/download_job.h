#pragma once

#include <cstdint>
#include <memory>

#include "download/library/errors/error_record.h"
#include "download/library/http/http_communicator.h"
#include "download/library/jobs/base_job.h"
#include "download/library/jobs/segment.h"
#include "platform/clock.h"

class DownloadGlobalData;

/// Fetches one segment of the file, or the whole file into one segment after another, and hands
/// the bytes to the serializer in chunks.
///
/// After a pause or a cancel a segment continues where it stopped. After a failure, and always for
/// the whole file, the next execution starts again at the first byte.
class DownloadJob final : public BaseJob {
 public:
  using BaseJob::BaseJob;

  /// `data` must outlive the job. A segment without a length stands for the whole file.
  bool initialize(DownloadGlobalData* data, std::shared_ptr<Segment> firstSegment,
                  std::uint64_t bytesAlreadyDownloaded);

  JobResult execute(std::uint32_t thread) override;
  /// Also ends the wait for the server.
  bool stopJob() override;
  bool terminate() override;
  bool reset() override;

 private:
  /// How a pass over the response stands.
  enum class Pass { Continuing, Complete, Interrupted, Failed };

  JobResult finishInterrupted();
  JobResult finishFailed();

  Pass downloadAllPendingBytesForOneSegment();
  Pass readRange(std::uint64_t firstByte);
  /// Whether the response is the range asked for, of the file that was probed, and has room for
  /// the segment to hold `bytesHeld`. It may end early.
  bool isAnswerFor(std::uint64_t firstByte, std::uint64_t bytesHeld) const;
  /// Whether the response declares the length that was asked for. Any other may still turn out to
  /// be something else, so its bytes are neither written nor kept before its end.
  bool promisesTheRest(std::uint64_t firstByte) const;
  Pass finishSegment();
  JobResult handOverFinishedSegment();
  bool handOverChunk(bool lastChunk);
  bool startsBeforeThePart() const;

  Pass downloadAllPendingBytesForWholeFile();
  Pass readStream(platform::Clock::TimePoint& lastData);
  Pass continueInNextSegment();
  Pass finishStream();
  bool isWholeFile(std::uint64_t length) const;
  bool handOverSegment();
  bool getNewSegment(std::uint64_t index);

  bool isRunning() const { return getState() == JobState::Running; }
  /// Paces the reads, and holds back those of the whole file while the disk is behind. False when
  /// the job is to leave.
  bool waitForNextRead();
  /// Waits while the disk is behind the whole file. False when the job is to leave.
  bool waitForRoom();
  /// Waits until the segment's buffer has room among the others, and keeps it. Meanwhile the thread
  /// is not counted as reading. False, and nothing kept, when the job is to leave.
  bool waitForSegmentRoom(std::uint64_t length);
  bool validateSegment();
  void countProgress();
  Pass failWith(const ErrorRecord& record);
  Pass failRequest();
  Pass refuseResponse();

  DownloadGlobalData* globalData = nullptr;
  bool wholeFile = false;
  std::uint32_t threadIndex = 0;
  JHSHTTPCommunicator::HttpCommunicator communicator;
  ErrorType failure = ErrorType::ERROR_NONE;  // what the current pass has reported

  std::shared_ptr<Segment> segment;  // being filled
  std::uint64_t savedBytes = 0;      // handed over: of the segment, or of the whole file
  std::uint64_t furthestBytes = 0;   // the most that `savedBytes` has ever been
};
