#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "download/library/download_library_preferences.h"
#include "download/library/errors/error_record.h"
#include "download/library/http/http_session.h"
#include "download/library/http_header.h"
#include "download/library/mutex.h"
#include "platform/http/http_stream.h"

namespace JHSHTTPCommunicator {

enum class ReadResult : std::int32_t {
  Failed = 0,  ///< or cancelled
  MoreData = 1,
  EndOfBody = 2,  ///< the read may have brought bytes too
  NotInitialized = 3,
};

/// The message of the record for a response that ended early.
constexpr const char* kConnectionDropped = "Connection Dropped";

/// The library's HTTP client: one request at a time for the file of a download. Each downloading
/// job owns one, and so does each probe of the server.
///
/// One thread makes the requests and reads. Any other may call `closeStream` at any moment, which
/// ends whatever that thread is waiting for. The order is `init`, a request,
/// `downloadRemainingData` until the body is over, `closeStream`, and then `init` again if wanted.
class HttpCommunicator {
 public:
  /// Neither is owned. Both must outlast the requests.
  explicit HttpCommunicator(HttpSession* session = nullptr,
                            const DownloadLibraryPreferences* preferences = nullptr)
      : session(session), preferences(preferences) {}

  /// Does nothing when the communicator is initialised already. Always true.
  bool init(HttpSession* session, const DownloadLibraryPreferences* preferences);

  /// Cancels the request, and waits until a reader has left. Always true.
  bool closeStream();

  // Requests. After a false result `getError` tells why, unless the request was cancelled.

  /// A HEAD request. `size` is 0 when the server names none.
  bool getRemoteFileSize(std::uint64_t& size);

  /// A HEAD request for `path` on the download's host. True whatever the status of the answer.
  bool createAndSendRequest(const std::string& path);

  /// Asks for the last two bytes. False also when the answer stays in doubt.
  bool checkByteRangeAcceptanceByServer(std::uint64_t fileSize, bool sendHead);

  /// Both start a GET, unless one was started since `init`. `last` is included.
  bool initHttpDownload(std::uint64_t first, std::uint64_t last);
  bool initWholeFileDownload();

  /// Reads all of the body that has arrived and fits. It waits up to 10 s for the first byte, and
  /// then answers `MoreData` with none. So it does, at once, when bytes wait and `maxLength` is 0.
  ReadResult downloadRemainingData(void* buffer, std::uint64_t& bytesRead, std::uint64_t maxLength);

  // The last response. It is known from the first read that brings bytes or the end, and stays so
  // until the next request, even if another thread closes the stream meanwhile.

  /// 0 while there is no response.
  platform::HttpStatus responseStatus() const { return response ? response->status : HttpStatus{}; }

  /// The case of `name` does not matter. Empty for a missing field.
  std::string responseField(const std::string& name) const;
  /// The "Content-Length" field, once also where the response repeats it. Empty when missing.
  std::string responseLength() const;
  /// The same in `out`. Always true.
  bool getResponseHeaderValue(const std::string& name, std::string& out) const;

  void getError(ErrorRecord& out) const { out = error; }
  void setError(ErrorType type, std::int64_t code, const std::string& message);

  /// An empty `host` or `path` stands for the download's own.
  std::string buildURL(const std::string& host, const std::string& path, bool withPort) const;

  static HTTPHeader createRangeHeader(std::uint64_t first, std::uint64_t last);

 private:
  /// While one lives, its thread has the stream to itself and `closeStream` waits.
  class Visit {
   public:
    explicit Visit(HttpCommunicator& communicator);
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;
    ~Visit();

   private:
    HttpCommunicator& communicator;
  };

  enum class AuthResult { Applied, NotNeeded, Failed };
  using HttpStatus = platform::HttpStatus;
  using Method = platform::HttpRequest::Method;
  using ProxyAuthScheme = platform::ProxyAuthScheme;

  bool isCancelled() const { return cancellation.stop_requested(); }
  bool hasSession() const { return preferences && session && session->getClient(); }
  /// Passes `isReady` on. When it is false the error is `ERROR_NOT_INITIALIZED`.
  bool require(bool isReady);
  /// False when the communicator is cancelled first.
  bool sleepFor(platform::Clock::Duration interval) const;

  // Streams and responses. These need a `Visit`.
  std::string getRequestURL() const { return buildURL("", "", /*withPort=*/true); }
  std::string getCookieHeaderValue() const;
  /// There is a stream afterwards. One that has failed already says why at its first read.
  void createRequestStream(const std::string& url, Method method,
                           const std::vector<HTTPHeader>& headers);
  /// False when the stream has failed already. Nothing is recorded yet: its first read does that,
  /// and the failure is logged once.
  bool openStream();
  void releaseStream();
  /// Waits for the response. A failure is recorded, and leaves no stream.
  bool readBlocking(std::span<char> buffer, std::uint64_t& bytesRead);
  bool parseHeadersAndSaveCookies();

  // Requests.
  bool sendHeadRequest(const std::string& url, std::span<char> buffer);
  ReadResult readAvailableBytes(std::span<char> buffer, std::uint64_t& bytesRead);

  // The probe for byte ranges.
  bool hasStream();
  bool probeLastTwoBytes(std::uint64_t fileSize);
  /// Nothing when the attempt ended in an error.
  std::optional<bool> attemptProbe(std::uint64_t fileSize);
  /// Nothing when no byte comes in time.
  std::optional<ReadResult> awaitProbeByte();
  bool isTwoByteAnswer() const;

  // Proxy authentication. These need a `Visit`.
  bool isProxyAuthRequired(std::optional<ProxyAuthScheme>& scheme) const;
  AuthResult applyProxyCredentials();
  /// After a failure there is no stream.
  bool checkAuthFailAndRetry(std::span<char> buffer, std::uint64_t& bytesRead);
  bool exchangeCredentials(std::span<char> buffer, std::uint64_t& bytesRead);

  // Errors.
  bool classifyStatusCode(HttpStatus status);
  void readRetryAfter();
  void mapStreamError(const platform::StreamError& streamError);
  void handleHttpStreamError(long code);
  void handleErrorDomainPosixError(long code);
  void handleNetDBError(long code);

  // Only the thread that makes the requests touches these.
  HttpSession* session;
  const DownloadLibraryPreferences* preferences;
  bool requestStarted = false;
  ErrorRecord error;
  std::optional<platform::HttpResponseHead> response;

  Mutex lock;
  std::condition_variable_any readerLeft;
  std::atomic<bool> initialised = false;
  std::stop_source cancellation;  // replaced only by `init`, under lock
  bool readerInside = false;      // guarded by lock

  // Guarded by a `Visit`, or by lock while no reader is inside.
  platform::HttpRequest request;
  std::unique_ptr<platform::HttpStream> readStream;
};

}  // namespace JHSHTTPCommunicator
