#include "download/library/errors/error_handler.h"

#include <algorithm>
#include <array>
#include <random>
#include <tuple>
#include <utility>

#include "download/library/download_logger.h"
#include "download/library/errors/file_system_codes.h"
#include "platform/clock.h"
#include "platform/error_numbers.h"

namespace {

constexpr std::uint64_t kMaxRetries = 12;
constexpr std::uint64_t kMaxSegmentRetries = 10;

struct WaitRange {
  std::uint64_t shortest;
  std::uint64_t longest;
};

/// In seconds, one row for each retry.
constexpr auto kBackOffWaits = std::to_array<WaitRange>({{10, 14}, {30, 39}});

constexpr std::array kIntermittentTypes{
    ErrorType::http_timeout_error, ErrorType::ERROR_HTTP_PARSE_FAILURE,
    ErrorType::ERROR_HTTP_INTERMITTENT, ErrorType::ERROR_HTTP_CONNECTION_ERR};

constexpr std::int64_t kPermissionDeniedErrno = 13;

std::uint64_t drawFrom(WaitRange range) {
  // Not rand: its state is the host's.
  std::mt19937_64 generator(platform::Clock::now().time_since_epoch().count());
  return std::uniform_int_distribution(range.shortest, range.longest)(generator);
}

/// Logs that the retries have run out, and starts their count again.
void giveUp(const char* typeName, std::uint64_t& count) {
  downloadLog::info("Retry count overshoot for %s - %d", typeName, static_cast<int>(count));
  count = 0;
}

std::pair<DownloadError, std::string> describeFileError(std::int64_t code,
                                                        const std::string& path) {
  switch (code) {
    case kPermissionDeniedErrno:
    case static_cast<int>(platform::FileError::NoPermission):
      return {DownloadError::AccessDenied,
              "Access is denied to read or write the file (or directory) at the given location: " +
                  path};
    case static_cast<int>(platform::FileError::InvalidName):
      return {
          DownloadError::InvalidPath,
          "The path used is invalid or unavailable and hence operation is not permitted at this path:" +
              path};
    case kDiskFullCode:
      return {DownloadError::DiskFull, "The disk is full to create file at:" + path};
    default:
      return {DownloadError::FileSystem, "There is some error in handling the file system."};
  }
}

}  // namespace

Verdict ErrorHandler::handleError(const ErrorRecord& record) {
  report.systemCode = record.code;
  report.message = record.message;
  report.recoverable = true;
  report.verdict = judge(record, ++retryCounts[record.type]);
  return report.verdict;
}

Verdict ErrorHandler::judge(const ErrorRecord& record, std::uint64_t& count) {
  switch (record.type) {
    case ErrorType::ERROR_NONE:
      report.errorCode = DownloadError::None;
      return Verdict::None;
    case ErrorType::ERROR_FILE_SYSTEM:
      setFileSystemError(record.code, report, /*path=*/"");
      return report.verdict;
    case ErrorType::ERROR_ACCESS_DENIED:
      return pause(DownloadError::AccessDenied);
    case ErrorType::ERROR_DISK_FULL:
      return pause(DownloadError::DiskFull);
    case ErrorType::ERROR_HTTP_NOT_FOUND:
      return fatal(DownloadError::NotFound);
    case ErrorType::ERROR_HTTP_SERVER_UNREACHABLE:
      return retryUnreachable(count);
    case ErrorType::ERROR_HTTP_CONNECTION_ERR:
      return retryIntermittent(DownloadError::Connection, "ERROR_HTTP_CONNECTION_ERR", count);
    case ErrorType::http_timeout_error:
      return retryIntermittent(DownloadError::Connection, "http_timeout_error", count);
    case ErrorType::ERROR_HTTP_UNAUTHORIZED:
      downloadLog::info("Setting Fatal error for status code 401");
      return fatal(DownloadError::Unauthorized);
    case ErrorType::ERROR_HTTP_PROXY_AUTH:
      return pause(DownloadError::ProxyAuthentication);
    case ErrorType::ERROR_HTTP_INTERMITTENT:
    case ErrorType::ERROR_HTTP_PARSE_FAILURE:
      return retryIntermittent(DownloadError::Http, "ERROR_HTTP_INTERMITTENT", count);
    case ErrorType::http_backoff_error:
      return backOff(record.retryAfter, count);
    case ErrorType::ERROR_DEAD_CONNECTIONS:
      return pause(DownloadError::Connection);
    case ErrorType::ERROR_SEGMENT_VALIDATION_FAILURE:
      return retrySegment(record.segmentIndex);
    default:
      return fatal(DownloadError::Http);
  }
}

Verdict ErrorHandler::fatal(DownloadError error) {
  report.errorCode = error;
  report.recoverable = false;
  return Verdict::Fatal;
}

Verdict ErrorHandler::pause(DownloadError error) {
  report.errorCode = error;
  return Verdict::Pause;
}

Verdict ErrorHandler::retryUnreachable(std::uint64_t count) {
  report.errorCode = DownloadError::Unreachable;
  if (count <= kMaxRetries) return Verdict::Retry;
  downloadLog::error("Retry count overshoot for ERROR_HTTP_SERVER_UNREACHABLE - %d",
                     static_cast<int>(count));
  return Verdict::Pause;
}

Verdict ErrorHandler::retryIntermittent(DownloadError error, const char* typeName,
                                        std::uint64_t& count) {
  report.errorCode = error;
  if (count <= kMaxRetries) return Verdict::Retry;
  giveUp(typeName, count);
  return Verdict::Pause;
}

Verdict ErrorHandler::backOff(std::uint64_t retryAfter, std::uint64_t& count) {
  report.errorCode = DownloadError::Http;
  if (count > kBackOffWaits.size()) {
    giveUp("http_backoff_error", count);
    return Verdict::Pause;
  }
  report.retryWaitSeconds = std::max(drawFrom(kBackOffWaits.at(count - 1)), retryAfter);
  downloadLog::info("Retrying in http_backoff_error. Retry Count- %d, Retry Val- %d",
                    static_cast<int>(count), static_cast<int>(report.retryWaitSeconds));
  return Verdict::WaitAndRetry;
}

Verdict ErrorHandler::retrySegment(std::uint64_t segmentIndex) {
  report.errorCode = DownloadError::SegmentValidation;
  std::uint64_t& count = ++segmentRetryCounts[segmentIndex];
  if (count <= kMaxSegmentRetries) return Verdict::Retry;
  giveUp("ERROR_SEGMENT_VALIDATION_FAILURE", count);
  return Verdict::Fatal;
}

void ErrorHandler::resetIntermittentCounters() {
  for (const ErrorType type : kIntermittentTypes) {
    if (const auto entry = retryCounts.extract(type)) {
      downloadLog::info("resetting intermitent error %d from to %d to 0", type,
                        static_cast<int>(entry.mapped()));
    }
  }
}

bool ErrorHandler::isFatalErrorType(ErrorType type) {
  return type == ErrorType::Unspecified || type == ErrorType::ERROR_HTTP_FATAL ||
         type == ErrorType::ERROR_HTTP_NOT_FOUND || type == ErrorType::ERROR_HTTP_UNAUTHORIZED;
}

void ErrorHandler::setFileSystemError(std::int64_t code, ErrorStruct& out,
                                      const std::string& path) {
  std::tie(out.errorCode, out.message) = describeFileError(code, path);
  out.systemCode = code;
  out.recoverable = out.errorCode != DownloadError::FileSystem;
  out.verdict = Verdict::Pause;
}
