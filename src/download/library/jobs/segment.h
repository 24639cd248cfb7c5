#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "download/library/errors/error_record.h"
#include "platform/buffer_pool.h"

/// What a listener is shown of a segment.
struct SegmentDescription {
  std::uint64_t length = 0;
  std::uint64_t index = 0;
  const char* buffer = nullptr;
};

/// One byte range of the remote file, with room for its bytes.
///
/// It has no lock. Its downloading job only appends to the buffer, the serializer only reads what
/// it was handed, and the last chunk passes the whole segment to the serializer. A job that starts
/// again takes a fresh segment, so bytes that wait to be written never change.
class Segment {
 public:
  Segment() = default;
  /// Its buffer will come from `buffers`.
  explicit Segment(platform::BufferPool buffers) : buffers(std::move(buffers)) {}
  Segment(std::uint64_t start, std::uint64_t length, std::uint64_t index);

  /// Keeps the buffer and what it holds.
  void setRange(std::uint64_t newStart, std::uint64_t newLength, std::uint64_t newIndex);

  std::uint64_t getStart() const { return start; }
  /// The position of the last byte; 0 for a segment without a length.
  std::uint64_t getEnd() const { return length == 0 ? 0 : start + length - 1; }
  std::uint64_t getLength() const { return length; }
  std::uint64_t getIndex() const { return index; }
  SegmentDescription describe() const { return {length, index, buffer.get()}; }

  /// A size of 0 stands for the length. A buffer that is there is kept, whatever its size.
  bool allocateBuffer(std::uint64_t size = 0);
  void releaseBuffer();
  const char* getBuffer() const { return buffer.get(); }

  /// The part of the buffer that is still to be filled.
  std::span<char> getRoom() { return {buffer.get() + bytesHeld, length - bytesHeld}; }
  std::uint64_t getBytesHeld() const { return bytesHeld; }
  void addBytesHeld(std::uint64_t count) { bytesHeld += count; }
  /// Forgets all bytes but the first `kept`.
  void clearBytesHeld(std::uint64_t kept = 0) { bytesHeld = kept; }

 private:
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  std::uint64_t index = 0;
  platform::BufferPool buffers;
  platform::BufferPool::Buffer buffer;
  std::uint64_t bytesHeld = 0;
};

/// The record for a segment that a listener has rejected.
ErrorRecord rejectionOf(const Segment& segment);
