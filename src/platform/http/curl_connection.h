#pragma once

#include <curl/curl.h>

#include <array>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/c_handle.h"
#include "platform/http/http_message.h"
#include "platform/http/stream_error.h"
#include "platform/http/trust_store.h"
#include "platform/http/url.h"

namespace platform {

/// Where a response goes while it arrives.
struct ResponseSink {
  /// Called once: before the first byte of the body, or at the end when there is none.
  std::function<void(HttpResponseHead)> takeHead;
  /// False ends the exchange.
  std::function<bool(std::string_view)> takeBytes;
};

/// libcurl's side of one exchange after another. It keeps the connection, its TLS session and the
/// loaded certificates for the next. It lives and dies on one thread, which must block SIGPIPE.
class CurlConnection {
 public:
  /// `trust` must outlast it.
  explicit CurlConnection(const TrustStore& trust) : trust(trust) {}

  /// Sends `request` to `url` and follows no redirect. Returns nothing when the whole response has
  /// arrived. It has no time limit of its own.
  std::optional<StreamError> exchange(const HttpRequest& request, const Url& url,
                                      const ResponseSink& sink, const std::stop_token& stop);

 private:
  /// What belongs to the exchange that is running.
  struct Progress {
    const ResponseSink* sink = nullptr;
    bool isProxied = false;
    bool optionsAreSet = true;
    bool headIsComplete = false;
    bool headWasTaken = false;
    bool tlsWasClosed = false;  // by the server's closing message, which nobody else can forge
    CHandle<curl_slist, &curl_slist_free_all> fieldLines;
    std::array<char, CURL_ERROR_SIZE> errorText{};
  };

  void set(CURLoption option, auto value);
  void setCallbacks();
  void setRequest(const HttpRequest& request, const Url& url);
  void setProxy(const HttpRequest& request, const Url& url);
  void setTrust();

  CURLcode perform(const std::stop_token& stop);
  std::optional<StreamError> conclude(CURLcode result, bool bodyComesOverTls);
  bool bodyEndsWithConnection() const;
  StreamError errorFor(CURLcode result) const;
  StreamError connectError(CURLcode result) const;

  long number(CURLINFO info) const;
  HttpStatus statusOf(CURLINFO info) const { return static_cast<HttpStatus>(number(info)); }
  HttpFields fieldsOf(unsigned origin) const;
  void handOverHead(CURLINFO status, unsigned origin);

  static std::size_t onHeadLine(char* line, std::size_t size, std::size_t count, void* self);
  static std::size_t onBytes(char* bytes, std::size_t size, std::size_t count, void* self);
  static int onProgress(void* self, curl_off_t toReceive, curl_off_t received, curl_off_t toSend,
                        curl_off_t sent);

  const TrustStore& trust;
  Progress progress;
  CHandle<CURL, &curl_easy_cleanup> easy;
  CHandle<CURLM, &curl_multi_cleanup> multi;  // holds the connections
};

}  // namespace platform
