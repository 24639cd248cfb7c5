#pragma once

#include <cstdint>
#include <string>

enum class ErrorType : std::uint32_t {
  ERROR_NONE = 0,
  ERROR_FILE_SYSTEM = 1,
  ERROR_ACCESS_DENIED = 2,
  ERROR_DISK_FULL = 3,
  Unspecified = 4,  ///< fatal
  ERROR_HTTP_FATAL = 5,
  ERROR_HTTP_NOT_FOUND = 6,
  ERROR_HTTP_SERVER_UNREACHABLE = 7,
  ERROR_HTTP_CONNECTION_ERR = 8,
  http_timeout_error = 9,
  ERROR_HTTP_UNAUTHORIZED = 10,
  ERROR_HTTP_PROXY_AUTH = 11,
  ERROR_HTTP_INTERMITTENT = 12,
  http_backoff_error = 13,
  ERROR_HTTP_PARSE_FAILURE = 14,
  ERROR_HTTP_REDIRECT_LOOP = 15,
  ERROR_DEAD_CONNECTIONS = 16,
  ERROR_HTTP_UNKNOWN = 17,
  ERROR_SEGMENT_VALIDATION_FAILURE = 18,
  ERROR_NOT_INITIALIZED = 19,
};

/// One failure inside the library, before the `ErrorHandler` has judged it.
struct ErrorRecord {
  ErrorType type = ErrorType::ERROR_NONE;
  std::int64_t code = 0;         ///< HTTP status, stream error, error number or file-system code
  std::uint64_t retryAfter = 0;  ///< seconds; only with `http_backoff_error`
  std::string message;
  std::uint64_t segmentIndex = 0;  ///< only with `ERROR_SEGMENT_VALIDATION_FAILURE`
};

/// The last failure of a file or a communicator.
ErrorRecord errorOf(const auto& source) {
  ErrorRecord record;
  source.getError(record);
  return record;
}
