#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/buffer_pool.h"
#include "platform/http/http_message.h"
#include "platform/http/http_stream.h"
#include "platform/http/trust_store.h"

namespace platform {

class TransferThread;

/// Opens HTTP/1.1 streams, and keeps their connections for later ones. Any thread may call it.
/// Its destruction fails the streams that still run, and leaves no thread or descriptor.
///
/// Certificate chain and host name are always checked, and bodies are never unpacked. Redirects are
/// followed to HTTP and HTTPS; "Authorization" and "Cookie" stay with the first origin.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();

  /// Starts the request. One that cannot be sent gives a stream that has failed already.
  std::unique_ptr<HttpStream> open(const HttpRequest& request);

 private:
  std::optional<StreamError> start(const HttpRequest& request,
                                   const std::shared_ptr<ResponseBuffer>& response);
  TransferThread& idleThread();  // needs lock

  const TrustStore trust = systemTrustStore();
  const bool hasLibrary;
  const BufferPool rings;
  std::mutex lock;
  std::vector<std::unique_ptr<TransferThread>> threads;  // guarded by lock
};

/// Why `credentials` cannot go into a request; nothing when they can.
std::optional<StreamError> checkProxyCredentials(const ProxyCredentials& credentials);

}  // namespace platform
