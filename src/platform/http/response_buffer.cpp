#include "platform/http/response_buffer.h"

#include <algorithm>

namespace platform {

ResponseBuffer::~ResponseBuffer() {
  if (ring) pool->giveBack(std::move(ring));
}

void ResponseBuffer::setHead(HttpResponseHead given) {
  const std::lock_guard guard(lock);
  head = std::move(given);
}

bool ResponseBuffer::write(std::string_view bytes) {
  std::unique_lock guard(lock);
  if (!ring) ring = pool->take();
  while (!bytes.empty()) {
    changed.wait(guard, abandonment(), [&] { return unread < Ring::kCapacity; });
    if (abandoned.stop_requested()) return false;
    const std::size_t end = (start + unread) % Ring::kCapacity;
    const std::size_t count =
        bytes.copy(&ring->bytes[end], Ring::kCapacity - std::max(end, unread));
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

  const std::size_t beforeWrap = std::min(count, Ring::kCapacity - start);
  std::copy_n(ring->bytes.data() + start, beforeWrap, buffer.data());
  std::copy_n(ring->bytes.data(), count - beforeWrap, buffer.data() + beforeWrap);
  unread -= count;
  // Starting over keeps a slow transfer within the few pages that it has touched.
  start = unread == 0 ? 0 : (start + count) % Ring::kCapacity;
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
  return head ? &*head : nullptr;
}

StreamError ResponseBuffer::error() const {
  const std::lock_guard guard(lock);
  return failure.value_or(StreamError());
}

}  // namespace platform
