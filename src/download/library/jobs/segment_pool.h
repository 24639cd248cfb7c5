#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "download/library/jobs/segment.h"
#include "download/library/mutex.h"

/// The segments of one download, by index. It shares each with the jobs that work on it, so a
/// segment that is freed or replaced here lasts as long as a job needs it. Any thread may call it.
class SegmentPool {
 public:
  /// Frees every segment and makes `count` empty slots.
  bool allocate(std::uint64_t count);
  /// Adds empty slots.
  bool grow(std::uint64_t newCapacity);

  /// Both put a new segment without a range at `index`. The first doubles the pool when needed.
  bool createNextSegmentInPool(std::uint64_t index, std::shared_ptr<Segment>* out);
  bool createAndGetSegmentFromPool(std::uint64_t index, std::shared_ptr<Segment>* out);

  bool freeSegmentInPool(std::uint64_t index);
  void freeAll();

  std::uint64_t getCapacity() const;

 private:
  mutable Mutex slotsLock;
  std::vector<std::shared_ptr<Segment>> slots;  // guarded by slotsLock
  const platform::BufferPool buffers;
};
