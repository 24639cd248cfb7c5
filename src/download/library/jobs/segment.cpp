#include "download/library/jobs/segment.h"

#include <new>

#include "download/library/download_logger.h"

Segment::Segment(std::uint64_t start, std::uint64_t length, std::uint64_t index)
    : start(start), length(length), index(index) {}

void Segment::setRange(std::uint64_t newStart, std::uint64_t newLength, std::uint64_t newIndex) {
  start = newStart;
  length = newLength;
  index = newIndex;
}

bool Segment::allocateBuffer(std::uint64_t size) {
  if (buffer) return true;
  if (size == 0) size = length;
  try {
    buffer = buffers.take(size);
    return true;
  } catch (const std::bad_alloc&) {
    downloadLog::error("failed to allocate memory for segment buffer of size - %d",
                       static_cast<int>(size));
    return false;
  }
}

void Segment::releaseBuffer() {
  bytesHeld = 0;
  buffer.reset();
}

ErrorRecord rejectionOf(const Segment& segment) {
  constexpr std::int64_t kExpectationFailed = 417;
  return {.type = ErrorType::ERROR_SEGMENT_VALIDATION_FAILURE,
          .code = kExpectationFailed,
          .segmentIndex = segment.getIndex()};
}
