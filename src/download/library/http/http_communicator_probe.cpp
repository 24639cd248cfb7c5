// Finding out whether the server serves byte ranges.

#include "download/library/download_logger.h"
#include "download/library/errors/error_handler.h"
#include "download/library/http/http_communicator.h"

namespace JHSHTTPCommunicator {
namespace {

using namespace std::chrono_literals;
using platform::Clock;

constexpr std::uint64_t kProbeLength = 2;

constexpr auto kPauseBetweenReads = 10ms;
constexpr auto kLongestWaitForByte = 6s;

constexpr int kMaxAttempts = 5;
constexpr auto kPauseBetweenAttempts = 100ms;
constexpr auto kLongestTimeForAttempts = 121s;

void logTimeOut() {
  downloadLog::error(
      "Inside checkByteRangeAcceptanceByServer. Two byte call timed-out. Breaking from the loop.");
  downloadLog::trace(
      "Inside checkByteRangeAcceptanceByServer. Two byte call failed to succeed. Falling back to single stream.");
}

bool deservesRetry(const ErrorRecord& error, ErrorHandler& handler) {
  if (handler.handleError(error) != Verdict::Retry) {
    downloadLog::info("Unknown error occurred in 2byte call. Breaking from loop");
    return false;
  }
  ErrorStruct report;
  handler.getErrorInfo(report);
  downloadLog::warn(
      "Byte-Range Call: some intermittent error while fetching remote file size. Retrying now. Error code is %d and error type is %d",
      static_cast<int>(report.systemCode), report.errorCode);
  return true;
}

bool allowsAnotherAttempt(int attempts, Clock::TimePoint start) {
  const auto elapsed = std::chrono::floor<std::chrono::seconds>(Clock::now() - start);
  if (attempts < kMaxAttempts && elapsed < kLongestTimeForAttempts) return true;
  downloadLog::warn(
      "Byte-Range Call: Retry Count: %d reached for byte and total time taken in seconds is %d",
      attempts, static_cast<int>(elapsed.count()));
  return false;
}

}  // namespace

bool HttpCommunicator::checkByteRangeAcceptanceByServer(std::uint64_t fileSize, bool sendHead) {
  if (sendHead || !hasStream()) {
    downloadLog::trace("Inside checkByteRangeAcceptanceByServer. Again making HEAD call");
    if (!createAndSendRequest(/*path=*/"")) {
      downloadLog::error(
          "Inside checkByteRangeAcceptanceByServer. Unable to send HEAD request again.");
      return false;
    }
  }
  downloadLog::trace(
      "Header Field for Accept-Ranges is %s But skipping it as it can be wrong if the Firewall/Proxy is there in network",
      responseField("Accept-Ranges"));
  if (fileSize >= kProbeLength) return probeLastTwoBytes(fileSize);
  downloadLog::trace(
      "Inside checkByteRangeAcceptanceByServer. File size is 1byte. Assuming byte range is supported");
  return true;
}

bool HttpCommunicator::hasStream() {
  const Visit visit(*this);
  return readStream != nullptr;
}

bool HttpCommunicator::probeLastTwoBytes(std::uint64_t fileSize) {
  const auto start = Clock::now();
  ErrorHandler handler;
  int attempts = 0;
  do {
    if (const auto answer = attemptProbe(fileSize)) return *answer;
  } while (deservesRetry(error, handler) && sleepFor(kPauseBetweenAttempts) &&
           allowsAnotherAttempt(++attempts, start));
  downloadLog::trace(
      "TInside checkByteRangeAcceptanceByServer. Error in two-byte call. Falling back to single stream.");
  return false;
}

std::optional<bool> HttpCommunicator::attemptProbe(std::uint64_t fileSize) {
  // The stream of a failed attempt has nothing more to say: each attempt asks anew.
  requestStarted = false;
  const bool opened = initHttpDownload(fileSize - kProbeLength, fileSize - 1);
  downloadLog::trace(
      "Inside checkByteRangeAcceptanceByServer. initHttpDownload API return status: %d", opened);

  const auto result = awaitProbeByte();
  if (result == ReadResult::Failed || result == ReadResult::NotInitialized) {
    downloadLog::trace("Inside checkByteRangeAcceptanceByServer. Error: %d", *result);
    return std::nullopt;
  }
  if (result && opened) return isTwoByteAnswer();
  logTimeOut();
  return false;
}

std::optional<ReadResult> HttpCommunicator::awaitProbeByte() {
  std::uint64_t bytesRead = 0;
  const auto readByte = [&] {
    char byte = 0;
    const ReadResult result = downloadRemainingData(&byte, bytesRead, sizeof byte);
    downloadLog::trace(
        "Inside checkByteRangeAcceptanceByServer. Return status of downloadRemainingData %d",
        result);
    return result;
  };

  ReadResult result = readByte();
  const auto start = Clock::now();
  while (result == ReadResult::MoreData && bytesRead == 0) {
    downloadLog::trace(
        "Inside checkByteRangeAcceptanceByServer. Getting HTTP_MORE_DATA_AVAILABLE from http read stream. Waiting for data");
    sleepFor(kPauseBetweenReads);
    result = readByte();
    if (Clock::now() - start >= kLongestWaitForByte) return std::nullopt;
  }
  return result;
}

bool HttpCommunicator::isTwoByteAnswer() const {
  const std::string length = responseLength();
  if (responseStatus() == HttpStatus::PartialContent && length == std::to_string(kProbeLength)) {
    return true;
  }
  downloadLog::warn(
      "Status Code: %s and Content-Length: %s does not match the criteria of byte range acceptance by server",
      std::to_string(static_cast<int>(responseStatus())), length);
  return false;
}

}  // namespace JHSHTTPCommunicator
