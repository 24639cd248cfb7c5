// The HEAD and GET requests, and the reading of a body.

#include <array>
#include <new>
#include <thread>

#include "download/library/download_logger.h"
#include "download/library/http/http_communicator.h"
#include "download/library/number_text.h"

namespace JHSHTTPCommunicator {
namespace {

using namespace std::chrono_literals;
using Status = platform::HttpStream::Status;

constexpr auto kLongestWaitForData = 10s;

constexpr int kHeadBufferSize = 4096;
using HeadBuffer = std::array<char, kHeadBufferSize>;

/// Null when memory is short.
std::unique_ptr<HeadBuffer> newHeadBuffer() {
  return std::unique_ptr<HeadBuffer>(new (std::nothrow) HeadBuffer);
}

/// Tells the waiting threads apart in the log.
unsigned threadTag() {
  return static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id()));
}

}  // namespace

bool HttpCommunicator::getRemoteFileSize(std::uint64_t& size) {
  const Visit visit(*this);
  if (!require(initialised && hasSession())) return false;
  const auto buffer = newHeadBuffer();
  if (!buffer) {
    downloadLog::error("failed to allocate memory during getRemoteFileSize for buffer of size - %d",
                       kHeadBufferSize);
    return false;
  }
  if (!sendHeadRequest(getRequestURL(), *buffer) || !parseHeadersAndSaveCookies()) return false;

  const std::string length = responseLength();
  parseDecimalStrict(length.c_str(), length.size(), size);
  return true;
}

bool HttpCommunicator::createAndSendRequest(const std::string& path) {
  const Visit visit(*this);
  if (isCancelled() || !require(hasSession())) return false;
  const auto buffer = newHeadBuffer();
  if (!buffer) {
    downloadLog::trace(
        "failed to allocate memory during createAndSendRequest for buffer of size - %d",
        kHeadBufferSize);
    return false;
  }
  if (!sendHeadRequest(buildURL(preferences->host, path, /*withPort=*/true), *buffer)) return false;
  return parseHeadersAndSaveCookies() || response.has_value();
}

bool HttpCommunicator::sendHeadRequest(const std::string& url, std::span<char> buffer) {
  std::uint64_t bytesRead = 0;
  createRequestStream(url, Method::Head, preferences->getHeaderArray());
  return readBlocking(buffer, bytesRead) && checkAuthFailAndRetry(buffer, bytesRead);
}

HTTPHeader HttpCommunicator::createRangeHeader(std::uint64_t first, std::uint64_t last) {
  return {"Range", "bytes=" + std::to_string(first) + "-" + std::to_string(last)};
}

bool HttpCommunicator::initHttpDownload(std::uint64_t first, std::uint64_t last) {
  const Visit visit(*this);
  if (!require(initialised && hasSession())) return false;
  if (requestStarted) return true;

  std::vector<HTTPHeader> headers = preferences->getHeaderArray();
  headers.insert(headers.begin(), createRangeHeader(first, last));
  createRequestStream(getRequestURL(), Method::Get, headers);
  requestStarted = true;
  return true;
}

bool HttpCommunicator::initWholeFileDownload() {
  const Visit visit(*this);
  if (!require(initialised && hasSession())) return false;
  if (requestStarted) return true;

  createRequestStream(getRequestURL(), Method::Get, preferences->getHeaderArray());
  downloadLog::trace("Stream status %d", readStream->status());
  requestStarted = true;
  return true;
}

ReadResult HttpCommunicator::downloadRemainingData(void* buffer, std::uint64_t& bytesRead,
                                                   std::uint64_t maxLength) {
  const Visit visit(*this);
  bytesRead = 0;
  // Read first: a close clears it just after it cancels.
  const bool wasInitialised = initialised;
  if (isCancelled() || !readStream) return ReadResult::Failed;
  if (!require(wasInitialised)) return ReadResult::NotInitialized;

  const bool isReadable =
      readStream->waitUntilReadable(kLongestWaitForData, cancellation.get_token());
  if (isCancelled()) {
    downloadLog::trace("kCFRunLoopRunHandledSource %x, isDownloadCancelled = %d", threadTag(), 1);
    return ReadResult::Failed;
  }
  if (!isReadable) return ReadResult::MoreData;
  if (readStream->status() == Status::Failed) {
    downloadLog::trace("ReadStreamClientCallBack returned kCFStreamEventErrorOccurred");
    mapStreamError(readStream->error());
    return ReadResult::Failed;
  }
  return readAvailableBytes({static_cast<char*>(buffer), maxLength}, bytesRead);
}

ReadResult HttpCommunicator::readAvailableBytes(std::span<char> buffer, std::uint64_t& bytesRead) {
  std::uint64_t count = readStream->read(buffer);
  checkAuthFailAndRetry(buffer, count);  // a failure leaves no response to parse
  if (!parseHeadersAndSaveCookies()) return ReadResult::Failed;
  bytesRead = count;
  if (readStream->status() != Status::AtEnd) return ReadResult::MoreData;
  readStream.reset();
  return ReadResult::EndOfBody;
}

}  // namespace JHSHTTPCommunicator
