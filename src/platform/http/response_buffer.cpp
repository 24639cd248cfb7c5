/*
 * A ring of bytes between one writing and one reading thread, under a single lock. `write` fills
 * it and waits when it is full, `read` empties it and wakes the writer, and `finish` marks the
 * end. The end or failure shows in `status` only after the last byte has been read.
 */
#include "platform/http/response_buffer.h"

#include <algorithm>

namespace platform {
namespace {

/// A reader that pauses between its reads gets at most this much from each.
constexpr std::size_t kCapacity = std::size_t{4} << 20;

}  // namespace

void ResponseBuffer::setHead(HttpResponseHead given) {
  const std::lock_guard guard(lock);
  head = std::move(given);
}

bool ResponseBuffer::write(std::string_view bytes) {
  std::unique_lock guard(lock);
  if (!ring) ring = pool.take(kCapacity);
  while (!bytes.empty()) {
    // The wait also ends when the response is abandoned, even with the ring full, so the next line
    // must check for that before anything is copied.
    changed.wait(guard, abandonment(), [&] { return unread < kCapacity; });
    if (abandoned.stop_requested()) return false;
    const std::size_t end = (start + unread) % kCapacity;
    // Free space runs to the end of the ring, or up to `start` once the data wraps. With a
    // capacity of 10, start 6 and unread 3, end is 9 and 1 byte fits; then end is 0, unread 4, and
    // 6 fit.
    const std::size_t count = bytes.copy(&ring[end], kCapacity - std::max(end, unread));
    bytes.remove_prefix(count);
    unread += count;
    changed.notify_all();
  }
  return true;
}

void ResponseBuffer::finish(std::optional<StreamError> error) {
  const std::lock_guard guard(lock);
  finished = true;
  failure = error;
  changed.notify_all();
}

bool ResponseBuffer::waitUntilReadable(Clock::Duration limit, const std::stop_token& stop) {
  std::unique_lock guard(lock);
  return changed.wait_for(guard, stop, Clock::inRealTime(limit),
                          [&] { return unread > 0 || finished; });
}

std::size_t ResponseBuffer::read(std::span<char> buffer) {
  const std::lock_guard guard(lock);
  const std::size_t count = std::min(buffer.size(), unread);
  if (count == 0) return 0;

  // With 2 bytes left before the ring's end and a count of 5, 2 are copied from there and 3 from
  // its beginning.
  const std::size_t beforeWrap = std::min(count, kCapacity - start);
  std::copy_n(ring.get() + start, beforeWrap, buffer.data());
  std::copy_n(ring.get(), count - beforeWrap, buffer.data() + beforeWrap);
  unread -= count;
  // Starting over keeps a slow transfer within the few pages that it has touched.
  start = unread == 0 ? 0 : (start + count) % kCapacity;
  changed.notify_all();
  return count;
}

HttpStream::Status ResponseBuffer::status() const {
  using Status = HttpStream::Status;
  const std::lock_guard guard(lock);
  if (finished && unread == 0) return failure ? Status::Failed : Status::AtEnd;
  return head ? Status::Open : Status::Opening;
}

const HttpResponseHead* ResponseBuffer::responseHead() const {
  const std::lock_guard guard(lock);
  // The pointer is used after the lock is released, which relies on the head being set only once.
  return head ? &*head : nullptr;
}

StreamError ResponseBuffer::error() const {
  const std::lock_guard guard(lock);
  return failure.value_or(StreamError());
}

}  // namespace platform
