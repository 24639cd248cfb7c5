#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/http/http_message.h"
#include "platform/http/response_buffer.h"
#include "platform/http/url.h"

namespace platform {

class CurlConnection;

/// One request on its way, through the redirects, to the response that its stream reads. The thread
/// that runs it owns it.
class Transfer {
 public:
  Transfer(HttpRequest request, Url url, std::shared_ptr<ResponseBuffer> response)
      : request(std::move(request)), url(std::move(url)), response(std::move(response)) {}

  /// Fills the buffer, but leaves finishing it to the caller. Returns nothing on success.
  std::optional<StreamError> run(CurlConnection& connection);

  ResponseBuffer& buffer() const { return *response; }

 private:
  void takeHead(HttpResponseHead head);
  bool takeBytes(std::string_view bytes);
  void moveOn(Url target);

  HttpRequest request;
  Url url;  // where the request goes now
  std::shared_ptr<ResponseBuffer> response;
  std::vector<HttpResponseHead::Cookie> cookies;
  std::optional<Url> redirect;  // set while the response is one
  std::size_t skippedBytes = 0;
};

}  // namespace platform
