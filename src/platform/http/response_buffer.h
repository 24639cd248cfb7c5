#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>

#include "platform/buffer_pool.h"
#include "platform/http/http_stream.h"

namespace platform {

/// Carries one response from the thread that transfers it to the stream that reads it. The two
/// share it, so that neither waits for the other to let go.
class ResponseBuffer {
 public:
  explicit ResponseBuffer(BufferPool pool) : pool(std::move(pool)) {}

  // For the transfer.

  /// Once, before the first `write`.
  void setHead(HttpResponseHead given);

  /// Waits while the buffer is full. False once the response is abandoned.
  bool write(std::string_view bytes);

  void finish(std::optional<StreamError> error);

  std::stop_token abandonment() const { return abandoned.get_token(); }

  // For the stream, which says what they mean.

  bool waitUntilReadable(Clock::Duration limit, const std::stop_token& stop);
  std::size_t read(std::span<char> buffer);
  HttpStream::Status status() const;
  const HttpResponseHead* responseHead() const;
  StreamError error() const;

  /// Tells the transfer to give up. Any thread may call it.
  void abandon() { abandoned.request_stop(); }

 private:
  const BufferPool pool;
  std::stop_source abandoned;
  mutable std::mutex lock;
  std::condition_variable_any changed;
  // All guarded by lock.
  std::optional<HttpResponseHead> head;
  BufferPool::Buffer ring;  // taken for the first byte
  std::size_t start = 0;    // where the unread bytes begin
  std::size_t unread = 0;
  bool finished = false;
  std::optional<StreamError> failure;
};

}  // namespace platform
