/*
 * Passes each call on to the buffer that it shares with the transfer, where the lock and all state
 * are.
 */
#include "platform/http/http_stream.h"

#include "platform/http/response_buffer.h"

namespace platform {

HttpStream::HttpStream(std::shared_ptr<ResponseBuffer> response) : response(std::move(response)) {}

HttpStream::~HttpStream() {
  // Merely a request to stop. The transfer holds its own share of the buffer, and may still finish
  // it afterwards.
  response->abandon();
}

bool HttpStream::waitUntilReadable(Clock::Duration limit, const std::stop_token& stop) {
  return response->waitUntilReadable(limit, stop);
}

std::size_t HttpStream::read(std::span<char> buffer) {
  return response->read(buffer);
}

HttpStream::Status HttpStream::status() const {
  return response->status();
}

const HttpResponseHead* HttpStream::responseHead() const {
  return response->responseHead();
}

StreamError HttpStream::error() const {
  return response->error();
}

}  // namespace platform
