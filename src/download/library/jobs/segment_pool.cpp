#include "download/library/jobs/segment_pool.h"

#include <exception>
#include <mutex>

#include "download/library/download_logger.h"

bool SegmentPool::allocate(std::uint64_t count) {
  freeAll();
  if (grow(count)) return true;
  downloadLog::warn("failed to allocate memory of size (%d) in the segment Pool",
                    static_cast<int>(count));
  return false;
}

bool SegmentPool::grow(std::uint64_t newCapacity) {
  const std::lock_guard guard(slotsLock);
  try {
    if (newCapacity > slots.size()) slots.resize(newCapacity);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool SegmentPool::createNextSegmentInPool(std::uint64_t index, std::shared_ptr<Segment>* out) {
  if (index >= getCapacity() && !grow(2 * getCapacity())) return false;
  if (index >= getCapacity()) {
    downloadLog::warn("too big index for a basic pool");
    return false;
  }
  if (!out) {
    downloadLog::warn("createNextSegmentInPool: null param");
    return false;
  }
  return createAndGetSegmentFromPool(index, out);
}

bool SegmentPool::createAndGetSegmentFromPool(std::uint64_t index, std::shared_ptr<Segment>* out) {
  const std::lock_guard guard(slotsLock);
  if (index >= slots.size()) {
    downloadLog::warn("createAndGetSegmentFromPool : index (%d) out of bound (%d)",
                      static_cast<int>(index), static_cast<int>(slots.size()));
    return false;
  }
  if (!out) {
    downloadLog::warn("createAndGetSegmentFromPool: null param");
    return false;
  }
  *out = slots[index] = std::make_shared<Segment>(buffers);
  return true;
}

bool SegmentPool::freeSegmentInPool(std::uint64_t index) {
  const std::lock_guard guard(slotsLock);
  if (index >= slots.size()) {
    downloadLog::warn("freeSegmentInPool : index (%d) out of bound (%d)", static_cast<int>(index),
                      static_cast<int>(slots.size()));
    return false;
  }
  slots[index].reset();
  return true;
}

void SegmentPool::freeAll() {
  const std::lock_guard guard(slotsLock);
  slots.clear();
  slots.shrink_to_fit();
  buffers.freeSpares();
}

std::uint64_t SegmentPool::getCapacity() const {
  const std::lock_guard guard(slotsLock);
  return slots.size();
}
