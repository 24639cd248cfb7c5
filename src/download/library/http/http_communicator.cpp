// The life of a communicator, and of its stream.

#include "download/library/http/http_communicator.h"

#include <mutex>

#include "download/library/download_logger.h"
#include "platform/http/ascii.h"
#include "platform/http/cookie_store.h"
#include "utility/strings/percent_encoding.h"

namespace JHSHTTPCommunicator {
namespace {

using namespace std::chrono_literals;
using platform::Clock;
using Status = platform::HttpStream::Status;

constexpr auto kResponseTimeout = 60s;
constexpr auto kLongestWaitForReader = 18002 * 100ms;

/// Escapes stay as they are: decoded, "%2F" or "%3F" would ask for another resource.
std::string escapeWhatIsIllegal(std::string_view url) {
  constexpr std::string_view kLegalMarks = "-._~:/?#[]@!$&'()*+,;=";
  std::string escaped;
  for (; !url.empty(); url.remove_prefix(1)) {
    escaped += TAVOUtils::startsWithEscape(url)
                   ? "%"
                   : TAVOUtils::percentEncode(url.substr(0, 1), kLegalMarks);
  }
  return escaped;
}

void saveCookies(const platform::HttpResponseHead& head) {
  if (head.fields.empty()) downloadLog::warn("parseHeadersAndSaveCookies : No headers found!");
  for (const auto& [url, text] : head.cookies) platform::CookieStore::shared().store(url, text);
}

}  // namespace

HttpCommunicator::Visit::Visit(HttpCommunicator& communicator) : communicator(communicator) {
  const std::lock_guard guard(communicator.lock);
  communicator.readerInside = true;
}

HttpCommunicator::Visit::~Visit() {
  const std::lock_guard guard(communicator.lock);
  communicator.readerInside = false;
  if (!communicator.isCancelled()) return;
  communicator.releaseStream();
  communicator.readerLeft.notify_all();
}

bool HttpCommunicator::init(HttpSession* session, const DownloadLibraryPreferences* preferences) {
  const std::lock_guard guard(lock);
  if (initialised) return true;
  this->session = session;
  this->preferences = preferences;
  releaseStream();
  response.reset();
  requestStarted = false;
  cancellation = std::stop_source();
  initialised = true;
  return true;
}

bool HttpCommunicator::closeStream() {
  std::unique_lock guard(lock);
  if (isCancelled()) return true;
  cancellation.request_stop();
  initialised = false;
  if (!readerInside) releaseStream();

  // A reader releases the stream as it leaves. It may be back, after `init`, before we wake.
  const auto hasLeft = [&] { return !readerInside || !isCancelled(); };
  if (!readerLeft.wait_for(guard, Clock::inRealTime(kLongestWaitForReader), hasLeft)) {
    downloadLog::trace("Someone is waiting on streams and still blocked. Fatal Condition");
  }
  return true;
}

bool HttpCommunicator::require(bool isReady) {
  if (!isReady) setError(ErrorType::ERROR_NOT_INITIALIZED, 0, "");
  return isReady;
}

bool HttpCommunicator::sleepFor(Clock::Duration interval) const {
  return Clock::sleepFor(interval, cancellation.get_token());
}

bool HttpCommunicator::getResponseHeaderValue(const std::string& name, std::string& out) const {
  out = responseField(name);
  return true;
}

std::string HttpCommunicator::responseField(const std::string& name) const {
  if (response) return response->fields.find(name).value_or("");
  downloadLog::error("Response Header found Empty in Dictionary");
  return "";
}

std::string HttpCommunicator::responseLength() const {
  // The stream has refused a response whose lengths disagree, so the first one speaks for all.
  const std::string lengths = responseField("Content-Length");
  std::string_view rest = lengths;
  return std::string(platform::ascii::takeUntil(',', rest));
}

std::string HttpCommunicator::buildURL(const std::string& host, const std::string& path,
                                       bool withPort) const {
  std::string url = preferences->isHttps ? "https://" : "http://";
  url += host.empty() ? preferences->host : host;
  if (withPort && preferences->port != preferences->defaultPort()) {
    url += ":" + std::to_string(preferences->port);
  }
  return escapeWhatIsIllegal(url + "/" + (path.empty() ? preferences->path : path));
}

std::string HttpCommunicator::getCookieHeaderValue() const {
  std::string value;
  for (const auto& cookie : platform::CookieStore::shared().cookiesFor(getRequestURL())) {
    value += cookie.name + "=" + cookie.value + ";";
  }
  return value;
}

void HttpCommunicator::createRequestStream(const std::string& url, Method method,
                                           const std::vector<HTTPHeader>& headers) {
  readStream.reset();
  request = {.method = method, .url = url};
  request.fields.set("Cookie", getCookieHeaderValue());
  request.fields.set("User-Agent", preferences->userAgent);
  for (const auto& [name, value] : headers) request.fields.set(name, value);
  openStream();
}

bool HttpCommunicator::openStream() {
  response.reset();
  request.proxies = session->getProxyManager()->gProxyDict();
  readStream = session->getClient()->open(request);
  return readStream->status() != Status::Failed;
}

void HttpCommunicator::releaseStream() {
  readStream.reset();
  request = {};
}

bool HttpCommunicator::readBlocking(std::span<char> buffer, std::uint64_t& bytesRead) {
  const bool isReadable = readStream->waitUntilReadable(kResponseTimeout, cancellation.get_token());
  if (isReadable && readStream->status() != Status::Failed) {
    bytesRead = readStream->read(buffer);
    return true;
  }
  if (!isCancelled()) {
    mapStreamError(isReadable ? readStream->error()
                              : platform::StreamError::posix(std::errc::timed_out));
  }
  readStream.reset();
  return false;
}

bool HttpCommunicator::parseHeadersAndSaveCookies() {
  if (request.url.empty()) {
    downloadLog::warn("parseHeadersAndSaveCookies : url is null!");
    return false;
  }
  if (!readStream) {
    downloadLog::warn("parseHeadersAndSaveCookies : no valid stream available");
    return false;
  }
  const platform::HttpResponseHead* head = readStream->responseHead();
  if (!head) {
    mapStreamError(readStream->error());
    return false;
  }

  const bool isNew = !response;
  if (isNew) response = *head;
  if (classifyStatusCode(head->status)) return false;
  // Only once: a later read must not undo what other responses have set since.
  if (isNew) saveCookies(*head);
  return true;
}

}  // namespace JHSHTTPCommunicator
