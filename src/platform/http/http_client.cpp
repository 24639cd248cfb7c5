/*
 * Gives a stream back at once and leaves the transfer to a thread. `open` makes a buffer that the
 * stream and the transfer share, and `start` checks the request before it hands it to an idle
 * thread, or to a new one when all are busy. An error that `start` returns is put into the buffer,
 * so the caller meets it through the stream like a failure on the way.
 */
#include "platform/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>

#include "platform/http/response_buffer.h"
#include "platform/http/transfer_thread.h"

namespace platform {
namespace {

using namespace std::string_view_literals;

/// Such a text would end its line of the request, and could begin another.
bool breaksOut(std::string_view text) {
  // The `sv` suffix keeps the length, so the NUL is searched for as well; a plain literal would
  // end before it.
  return text.find_first_of("\r\n\0"sv) != std::string_view::npos;
}

bool canBeSent(const HttpFields& fields) {
  return std::ranges::none_of(fields, [](const HttpFields::Field& field) {
    return breaksOut(field.name) || breaksOut(field.value);
  });
}

}  // namespace

// libcurl counts its users, so this takes nothing from a host that uses it too.
HttpClient::HttpClient() : hasLibrary(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}

HttpClient::~HttpClient() {
  // Each thread is joined here and cleans up its libcurl handles as it ends, which has to happen
  // before the library's global cleanup.
  threads.clear();
  if (hasLibrary) curl_global_cleanup();
}

std::unique_ptr<HttpStream> HttpClient::open(const HttpRequest& request) {
  const auto response = std::make_shared<ResponseBuffer>(rings);
  auto stream = std::make_unique<HttpStream>(response);
  if (const auto error = start(request, response)) response->finish(error);
  return stream;
}

std::optional<StreamError> HttpClient::start(const HttpRequest& request,
                                             const std::shared_ptr<ResponseBuffer>& response) try {
  const auto url = Url::parse(request.url);
  if (!url) return StreamError::http(StreamError::kBadUrl);
  if (!canBeSent(request.fields)) {
    return StreamError{StreamError::Domain::Custom, EINVAL, std::errc::invalid_argument};
  }
  if (!hasLibrary) return StreamError::posix(std::errc::not_enough_memory);

  // Held over both the choice and the start. Otherwise two callers could pick the same idle
  // thread, and the second transfer would replace the first.
  const std::lock_guard guard(lock);
  idleThread().start(std::make_unique<Transfer>(request, *url, response));
  return std::nullopt;
} catch (const std::system_error&) {
  return StreamError::posix(std::errc::resource_unavailable_try_again);  // no further thread
}

TransferThread& HttpClient::idleThread() {
  const auto idle = std::ranges::find_if(threads, &TransferThread::isIdle);
  if (idle != threads.end()) return **idle;
  return *threads.emplace_back(std::make_unique<TransferThread>(trust));
}

std::optional<StreamError> checkProxyCredentials(const ProxyCredentials& credentials) {
  if (credentials.scheme == ProxyAuthScheme::Unsupported) {
    return StreamError::http(StreamError::kUnsupportedAuthentication);
  }
  // The account domain has no code of its own and shares that of the user name.
  if (breaksOut(credentials.accountDomain) || breaksOut(credentials.user)) {
    return StreamError::http(StreamError::kBadUserName);
  }
  if (breaksOut(credentials.password)) return StreamError::http(StreamError::kBadPassword);
  return std::nullopt;
}

}  // namespace platform
