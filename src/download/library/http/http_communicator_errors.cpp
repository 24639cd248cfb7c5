// How statuses and stream errors become error records.

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string_view>

#include "download/library/download_logger.h"
#include "download/library/http/http_communicator.h"
#include "platform/error_numbers.h"

namespace JHSHTTPCommunicator {
namespace {

using namespace std::chrono_literals;
using platform::HttpStatus;
using platform::StreamError;
using Domain = StreamError::Domain;

constexpr auto kPauseAfterDrop = 700ms;
constexpr const char* kUnknownError = "An unknown error has occured.";

struct HttpError {
  long code;
  ErrorType type;
  const char* message;
};

constexpr auto kHttpErrors = std::to_array<HttpError>({
    {StreamError::kParseFailure, ErrorType::ERROR_HTTP_PARSE_FAILURE,
     "Could not parse the request/response."},
    {StreamError::kRedirectLoop, ErrorType::ERROR_HTTP_REDIRECT_LOOP,
     "A loop was detected during redirection."},
    {StreamError::kBadUrl, ErrorType::ERROR_HTTP_NOT_FOUND,
     "Could not retreive url for request/response."},
    {StreamError::kUnsupportedAuthentication, ErrorType::ERROR_HTTP_UNAUTHORIZED,
     "The type of authentication to be applied to a request is not supported."},
    {StreamError::kBadUserName, ErrorType::ERROR_HTTP_UNAUTHORIZED,
     "The username was in a format not suitable for applying to the request."},
    {StreamError::kBadPassword, ErrorType::ERROR_HTTP_UNAUTHORIZED,
     "The password was in a format not suitable for applying to the request."},
});

using DomainLogText = tavo::PrintfFormat<Domain, long>;

struct FatalDomain {
  Domain domain;
  DomainLogText logText;
};

constexpr auto kFatalDomains = std::to_array<FatalDomain>({
    {Domain::OsStatus, "CFReadStreamGetError returned kCFStreamErrorDomainMacOSStatus (%d, %ld)\n"},
    {Domain::Ssl, "CFReadStreamGetError returned kCFStreamErrorDomainSSL (%d, %ld)\n"},
    {Domain::SystemConfiguration,
     "CFReadStreamGetError returned kCFStreamErrorDomainSystemConfiguration (%d, %ld)\n"},
    {Domain::WinSock, "CFReadStreamGetError returned kCFStreamErrorDomainWinSock (%d, %ld)\n"},
    {Domain::Custom, "CFReadStreamGetError returned kCFStreamErrorDomainCustom (%d, %ld)\n"},
    {Domain::Ftp, "CFReadStreamGetError returned kCFStreamErrorDomainFTP (%d, %ld)\n"},
    {Domain::Mach, "CFReadStreamGetError returned kCFStreamErrorDomainMach (%d, %ld)\n"},
    {Domain::NetServices,
     "CFReadStreamGetError returned kCFStreamErrorDomainNetServices (%d, %ld)\n"},
    {Domain::Socks, "CFReadStreamGetError returned kCFStreamErrorDomainSOCKS (%d, %ld)\n"},
});

DomainLogText logTextOf(Domain domain) {
  const auto* row = std::ranges::find(kFatalDomains, domain, &FatalDomain::domain);
  if (row != kFatalDomains.end()) return row->logText;
  return "CFReadStreamGetError returned (%d, %ld)\n";
}

bool isSuccess(HttpStatus status) {
  return status == HttpStatus::Continue || status == HttpStatus::NotModified ||
         (status >= HttpStatus::Ok && status <= HttpStatus::PartialContent);
}

/// Nothing for a status that the library does not expect.
std::optional<ErrorType> errorTypeOf(HttpStatus status,
                                     const DownloadLibraryPreferences& preferences) {
  // A server that is busy: a single stream backs off, a segment is simply tried again.
  const auto busy = [&](ErrorType forSegment) {
    if (preferences.noRetryInEffect) return ErrorType::ERROR_HTTP_FATAL;
    return preferences.isSingleStreamFileDownload ? ErrorType::http_backoff_error : forSegment;
  };
  switch (status) {
    case HttpStatus::Unauthorized:
      return ErrorType::ERROR_HTTP_UNAUTHORIZED;
    case HttpStatus::NotFound:
      return ErrorType::ERROR_HTTP_NOT_FOUND;
    case HttpStatus::ProxyAuthenticationRequired:
      return ErrorType::ERROR_HTTP_PROXY_AUTH;
    case HttpStatus::RequestTimeout:
      return busy(ErrorType::http_timeout_error);
    case HttpStatus::TooManyRequests:
      return busy(ErrorType::ERROR_HTTP_FATAL);
    case HttpStatus::ServiceUnavailable:
    case HttpStatus::GatewayTimeout:
      return busy(ErrorType::ERROR_HTTP_INTERMITTENT);
    default:
      return std::nullopt;
  }
}

/// The leading decimal digits of a "Retry-After" value, read as a signed 64-bit number and then
/// taken as unsigned. A date gives 0. A negative number, or one too large to read, exceeds any
/// maximum.
std::uint64_t retryAfterSeconds(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int64_t seconds = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (failure == std::errc::result_out_of_range) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(seconds);
}

}  // namespace

void HttpCommunicator::setError(ErrorType type, std::int64_t code, const std::string& message) {
  error.type = type;
  error.code = code;
  error.message = message;
  if (type == ErrorType::http_backoff_error) readRetryAfter();
}

void HttpCommunicator::readRetryAfter() {
  error.retryAfter = retryAfterSeconds(responseField("Retry-After"));
  if (error.retryAfter <= preferences->maxRetryAfterInEffect) return;
  downloadLog::info(
      "Value in Retry-After Header (%d) is greater than the Maximum Retryable value (%d). Treating it as a Fatal error.",
      static_cast<int>(error.retryAfter), static_cast<int>(preferences->maxRetryAfterInEffect));
  error.type = ErrorType::ERROR_HTTP_FATAL;
}

/// True when it has recorded an error.
bool HttpCommunicator::classifyStatusCode(HttpStatus status) {
  if (isSuccess(status)) return false;
  const auto type = errorTypeOf(status, *preferences);
  if (!type) downloadLog::error("Http error has occured - %d", status);
  setError(type.value_or(ErrorType::ERROR_HTTP_FATAL), static_cast<int>(status), "");
  downloadLog::error("The error has come and the http error code is - %d", status);
  return true;
}

void HttpCommunicator::mapStreamError(const StreamError& streamError) {
  const auto [domain, code, cause] = streamError;
  switch (domain) {
    case Domain::Http:
      return handleHttpStreamError(code);
    case Domain::Posix:
      return handleErrorDomainPosixError(code);
    case Domain::NetDb:
      return handleNetDBError(code);
    default:
      setError(ErrorType::ERROR_HTTP_FATAL, code, std::make_error_code(cause).message());
      downloadLog::error(logTextOf(domain), domain, code);
  }
}

void HttpCommunicator::handleHttpStreamError(long code) {
  if (code == StreamError::kConnectionLost) {
    downloadLog::error("Http connection dropped (-4 ISSUE encountered)");
    setError(ErrorType::ERROR_HTTP_CONNECTION_ERR, code, kConnectionDropped);
    sleepFor(kPauseAfterDrop);
  } else if (code == StreamError::kProxyUnreachable) {
    downloadLog::error(
        "Http -2094 encoutered: mapping it to server not reachable (this may be due to http proxy set by user)");
    setError(ErrorType::ERROR_HTTP_SERVER_UNREACHABLE, code,
             "http 2094 error (http proxy may be set)");
  } else {
    downloadLog::error("Http error has occured - %ld", code);
    const auto* row = std::ranges::find(kHttpErrors, code, &HttpError::code);
    const bool isKnown = row != kHttpErrors.end();
    setError(isKnown ? row->type : ErrorType::ERROR_HTTP_UNKNOWN, code,
             isKnown ? row->message : kUnknownError);
  }
}

void HttpCommunicator::handleErrorDomainPosixError(long code) {
  const std::error_code cause = platform::errorFromPortableNumber(static_cast<int>(code));
  if (cause == std::errc::network_reset || cause == std::errc::connection_refused) {
    setError(ErrorType::ERROR_HTTP_CONNECTION_ERR, code, cause.message());
    downloadLog::error(
        "handleErrorDomainPosixError error has occured - %ld ERROR_HTTP_CONNECTION_ERR", code);
  } else if (cause == std::errc::timed_out) {
    setError(ErrorType::http_timeout_error, code, cause.message());
    downloadLog::error("handleErrorDomainPosixError error has occured - %ld HTTP Request Timeout",
                       code);
  } else {
    setError(ErrorType::ERROR_HTTP_SERVER_UNREACHABLE, code, cause.message());
    downloadLog::error(
        "handleErrorDomainPosixError error has occured - %ld ERROR_HTTP_SERVER_UNREACHABLE", code);
  }
}

void HttpCommunicator::handleNetDBError(long code) {
  if (code == StreamError::kNoSuchHost) {
    setError(ErrorType::ERROR_HTTP_SERVER_UNREACHABLE, code, "Network unavailable.");
  } else {
    setError(ErrorType::ERROR_HTTP_FATAL, code, kUnknownError);
  }
  downloadLog::error("NetDBError error has occured - %ld", code);
}

}  // namespace JHSHTTPCommunicator
