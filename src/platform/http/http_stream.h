#pragma once

#include <memory>
#include <optional>
#include <span>
#include <stop_token>

#include "platform/clock.h"
#include "platform/http/http_message.h"
#include "platform/http/stream_error.h"

namespace platform {

class ResponseBuffer;

/// The response to one request, to be pulled piece by piece. The transfer goes on between the
/// reads, up to a bounded amount ahead. One thread at a time uses a stream. Destroying it closes
/// it and never waits.
class HttpStream {
 public:
  /// A stream is at its end, or has failed, only when all that arrived before has been read.
  enum class Status : int { Opening = 1, Open = 2, AtEnd = 5, Failed = 7 };

  explicit HttpStream(std::shared_ptr<ResponseBuffer> response);
  HttpStream(const HttpStream&) = delete;
  HttpStream& operator=(const HttpStream&) = delete;
  ~HttpStream();

  /// Waits for bytes, the end or a failure. False when `limit` or `stop` comes first.
  bool waitUntilReadable(Clock::Duration limit, const std::stop_token& stop = {});

  /// Takes as much of what has arrived as fits, and returns how much that was. It never waits.
  std::size_t read(std::span<char> buffer);

  Status status() const;

  /// Null until the first byte or the end of the body has arrived. The stream keeps it.
  const HttpResponseHead* responseHead() const;

  /// Meaningful once the status is `Failed`.
  StreamError error() const;

 private:
  const std::shared_ptr<ResponseBuffer> response;
};

}  // namespace platform
