#include "platform/http/curl_connection.h"

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <utility>

#include "platform/http/ascii.h"

namespace platform {
namespace {

constexpr long kReceiveBufferSize = 128L << 10;
constexpr int kLongestPollMilliseconds = 1000;

struct SchemeBit {
  ProxyAuthScheme scheme;
  unsigned long bit;
};

/// The strongest first.
constexpr auto kSchemes = std::to_array<SchemeBit>({
    {ProxyAuthScheme::Ntlm, CURLAUTH_NTLM},
    {ProxyAuthScheme::Digest, CURLAUTH_DIGEST},
    {ProxyAuthScheme::Basic, CURLAUTH_BASIC},
});

ProxyAuthScheme strongestScheme(unsigned long offered) {
  const auto* row = std::ranges::find_if(kSchemes, [&](auto each) { return each.bit & offered; });
  return row == kSchemes.end() ? ProxyAuthScheme::Unsupported : row->scheme;
}

unsigned long bitOf(ProxyAuthScheme scheme) {
  const auto* row = std::ranges::find(kSchemes, scheme, &SchemeBit::scheme);
  return row == kSchemes.end() ? CURLAUTH_NONE : row->bit;
}

/// To libcurl "Name:" means that the field is to be left out, and "Name;" that it is empty.
std::vector<std::string> linesOf(const HttpFields& fields) {
  std::vector<std::string> lines;
  if (!fields.find("Accept")) lines.emplace_back("Accept:");
  for (const auto& [name, value] : fields) {
    lines.emplace_back(name).append(ascii::trimmed(value).empty() ? ";" : ": " + value);
  }
  return lines;
}

const char* orNull(const std::string& text) {
  return text.empty() ? nullptr : text.c_str();
}

curl_socket_t openSocket(void* /*context*/, curlsocktype /*purpose*/, curl_sockaddr* address) {
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

StreamError tlsError(long code) {
  return {StreamError::Domain::Ssl, code, std::errc::protocol_error};
}

/// libcurl has one result for a handshake that was refused and for one that was cut off.
bool tlsRefused(std::string_view errorText) {
  return errorText.find("SSL routines") != std::string_view::npos &&
         errorText.find("unexpected eof") == std::string_view::npos;
}

/// libcurl believes the last of several lengths, which may cut the body short.
bool lengthsDisagree(const HttpFields& fields) {
  const std::string lengths = fields.find("Content-Length").value_or("");
  std::string_view rest = lengths;
  const std::string_view first = ascii::takeUntil(',', rest);
  while (!rest.empty()) {
    if (ascii::takeUntil(',', rest) != first) return true;
  }
  return false;
}

}  // namespace

std::optional<StreamError> CurlConnection::exchange(const HttpRequest& request, const Url& url,
                                                    const ResponseSink& sink,
                                                    const std::stop_token& stop) {
  if (!easy) easy.reset(curl_easy_init());
  if (!multi) multi.reset(curl_multi_init());
  if (!easy || !multi) return errorFor(CURLE_OUT_OF_MEMORY);

  curl_easy_reset(easy.get());
  progress = {.sink = &sink};
  setCallbacks();
  setRequest(request, url);
  setProxy(request, url);
  setTrust();
  if (!progress.optionsAreSet) return errorFor(CURLE_BAD_FUNCTION_ARGUMENT);
  return conclude(perform(stop), url.isHttps && request.method == HttpRequest::Method::Get);
}

void CurlConnection::set(CURLoption option, auto value) {
  if (curl_easy_setopt(easy.get(), option, value) != CURLE_OK) progress.optionsAreSet = false;
}

void CurlConnection::setCallbacks() {
  set(CURLOPT_NOSIGNAL, 1L);  // or libcurl would change how the whole process treats SIGPIPE
  set(CURLOPT_ERRORBUFFER, progress.errorText.data());
  set(CURLOPT_OPENSOCKETFUNCTION, &openSocket);
  set(CURLOPT_HEADERFUNCTION, &onHeadLine);
  set(CURLOPT_HEADERDATA, this);
  set(CURLOPT_WRITEFUNCTION, &onBytes);
  set(CURLOPT_WRITEDATA, this);
  set(CURLOPT_XFERINFOFUNCTION, &onProgress);
  set(CURLOPT_XFERINFODATA, this);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_BUFFERSIZE, kReceiveBufferSize);
}

void CurlConnection::setRequest(const HttpRequest& request, const Url& url) {
  set(CURLOPT_URL, url.text.c_str());
  set(CURLOPT_PATH_AS_IS, 1L);
  set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
  set(CURLOPT_NOBODY, long{request.method == HttpRequest::Method::Head});
  for (const auto& line : linesOf(request.fields)) {
    curl_slist* list = curl_slist_append(progress.fieldLines.get(), line.c_str());
    if (!list) progress.optionsAreSet = false;
    if (!progress.fieldLines) progress.fieldLines.reset(list);
  }
  set(CURLOPT_HTTPHEADER, progress.fieldLines.get());
}

void CurlConnection::setProxy(const HttpRequest& request, const Url& url) {
  const std::string proxy = request.proxies.proxyFor(url);
  progress.isProxied = !proxy.empty();
  // Even when empty, both keep libcurl from looking at the environment.
  set(CURLOPT_PROXY, proxy.c_str());
  set(CURLOPT_NOPROXY, "");
  if (!request.proxyCredentials) return;

  const auto& [scheme, accountDomain, user, password] = *request.proxyCredentials;
  const std::string account = scheme == ProxyAuthScheme::Ntlm ? accountDomain + "\\" + user : user;
  set(CURLOPT_PROXYAUTH, bitOf(scheme));
  set(CURLOPT_PROXYUSERNAME, account.c_str());
  set(CURLOPT_PROXYPASSWORD, password.c_str());
}

void CurlConnection::setTrust() {
  set(CURLOPT_CAINFO, orNull(trust.file));
  set(CURLOPT_CAPATH, orNull(trust.folder));
  set(CURLOPT_PROXY_CAINFO, orNull(trust.file));
  set(CURLOPT_PROXY_CAPATH, orNull(trust.folder));
}

CURLcode CurlConnection::perform(const std::stop_token& stop) {
  const std::stop_callback wakeUp(stop, [&] { curl_multi_wakeup(multi.get()); });
  CURLMcode state = curl_multi_add_handle(multi.get(), easy.get());
  int running = 1;
  while (state == CURLM_OK && running > 0 && !stop.stop_requested()) {
    state = curl_multi_perform(multi.get(), &running);
    if (state == CURLM_OK && running > 0) {
      state = curl_multi_poll(multi.get(), nullptr, 0, kLongestPollMilliseconds, nullptr);
    }
  }
  int queued = 0;
  const CURLMsg* done = curl_multi_info_read(multi.get(), &queued);
  const CURLcode result = done ? done->data.result : CURLE_ABORTED_BY_CALLBACK;
  curl_multi_remove_handle(multi.get(), easy.get());
  return result;
}

std::optional<StreamError> CurlConnection::conclude(CURLcode result, bool bodyComesOverTls) {
  const HttpStatus tunnelStatus = statusOf(CURLINFO_HTTP_CONNECTCODE);
  if (result != CURLE_OK && tunnelStatus == HttpStatus::ProxyAuthenticationRequired) {
    handOverHead(CURLINFO_HTTP_CONNECTCODE, CURLH_CONNECT);
    return std::nullopt;
  }
  // Whatever else a proxy says to CONNECT must not pass for the answer of the server.
  if (tunnelStatus >= HttpStatus::MultipleChoices) {
    return StreamError::http(StreamError::kProxyUnreachable);
  }
  if (result != CURLE_OK) return errorFor(result);

  // libcurl takes the end of the connection for the end of the response in both these cases.
  const bool hasHead =
      progress.headIsComplete && statusOf(CURLINFO_RESPONSE_CODE) >= HttpStatus::Ok;
  if (!hasHead || (bodyComesOverTls && bodyEndsWithConnection() && !progress.tlsWasClosed)) {
    return StreamError::http(StreamError::kConnectionLost);
  }
  if (lengthsDisagree(fieldsOf(CURLH_HEADER))) return StreamError::http(StreamError::kParseFailure);
  handOverHead(CURLINFO_RESPONSE_CODE, CURLH_HEADER);
  return std::nullopt;
}

bool CurlConnection::bodyEndsWithConnection() const {
  const HttpStatus status = statusOf(CURLINFO_RESPONSE_CODE);
  curl_off_t length = -1;
  curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  const std::string coding = fieldsOf(CURLH_HEADER).find("Transfer-Encoding").value_or("");
  return status != HttpStatus::NoContent && status != HttpStatus::NotModified && length < 0 &&
         !ascii::lowerCase(coding).ends_with("chunked");
}

StreamError CurlConnection::errorFor(CURLcode result) const {
  switch (result) {
    case CURLE_URL_MALFORMAT:
      return StreamError::http(StreamError::kBadUrl);
    case CURLE_COULDNT_RESOLVE_HOST:
      return {StreamError::Domain::NetDb, StreamError::kNoSuchHost};
    case CURLE_COULDNT_RESOLVE_PROXY:
      return StreamError::http(StreamError::kProxyUnreachable);
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
      return connectError(result);
    case CURLE_SSL_CONNECT_ERROR:
      if (tlsRefused(progress.errorText.data())) return tlsError(StreamError::kTlsProtocolError);
      [[fallthrough]];
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return StreamError::http(StreamError::kConnectionLost);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return tlsError(StreamError::kBadCertificate);
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_UNSUPPORTED_PROTOCOL:  // the answer has no status line
    case CURLE_WEIRD_SERVER_REPLY:
      return StreamError::http(StreamError::kParseFailure);
    case CURLE_PROXY:
      return {StreamError::Domain::Socks, number(CURLINFO_PROXY_ERROR), std::errc::protocol_error};
    case CURLE_OUT_OF_MEMORY:
      return StreamError::posix(std::errc::not_enough_memory);
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR:
      return StreamError::posix(std::errc::operation_canceled);
    default:
      return {StreamError::Domain::Custom, result, std::errc::io_error};
  }
}

StreamError CurlConnection::connectError(CURLcode result) const {
  if (progress.isProxied) return StreamError::http(StreamError::kProxyUnreachable);
  if (result == CURLE_OPERATION_TIMEDOUT) return StreamError::posix(std::errc::timed_out);
  const auto cause = static_cast<std::errc>(number(CURLINFO_OS_ERRNO));
  return StreamError::posix(cause == std::errc() ? std::errc::host_unreachable : cause);
}

long CurlConnection::number(CURLINFO info) const {
  long value = 0;
  curl_easy_getinfo(easy.get(), info, &value);
  return value;
}

HttpFields CurlConnection::fieldsOf(unsigned origin) const {
  constexpr int kLastRequest = -1;
  HttpFields fields;
  curl_header* field = nullptr;
  while ((field = curl_easy_nextheader(easy.get(), origin, kLastRequest, field))) {
    fields.add(field->name, std::string(ascii::trimmed(field->value)));
  }
  return fields;
}

void CurlConnection::handOverHead(CURLINFO status, unsigned origin) {
  if (std::exchange(progress.headWasTaken, true)) return;
  HttpResponseHead head{.status = statusOf(status), .fields = fieldsOf(origin)};
  // A proxy has no say in the cookies of the server behind it.
  if (origin == CURLH_CONNECT) head.fields.remove("Set-Cookie");
  if (head.fields.find("Proxy-Authenticate")) {
    head.proxyChallenge = strongestScheme(number(CURLINFO_PROXYAUTH_AVAIL));
  }
  progress.sink->takeHead(std::move(head));
}

std::size_t CurlConnection::onHeadLine(char* line, std::size_t size, std::size_t count,
                                       void* self) {
  Progress& progress = static_cast<CurlConnection*>(self)->progress;
  const std::string_view text(line, size * count);
  if (text.starts_with("HTTP/")) progress.headIsComplete = false;
  if (ascii::trimmed(text).empty()) progress.headIsComplete = true;
  return text.size();
}

std::size_t CurlConnection::onBytes(char* bytes, std::size_t size, std::size_t count,
                                    void* self) try {
  auto& connection = *static_cast<CurlConnection*>(self);
  connection.handOverHead(CURLINFO_RESPONSE_CODE, CURLH_HEADER);
  const std::string_view piece(bytes, size * count);
  return connection.progress.sink->takeBytes(piece) ? piece.size() : CURL_WRITEFUNC_ERROR;
} catch (const std::exception&) {
  return CURL_WRITEFUNC_ERROR;
}

// The only call after the last read at which the TLS connection is still there to be asked.
int CurlConnection::onProgress(void* self, curl_off_t /*toReceive*/, curl_off_t /*received*/,
                               curl_off_t /*toSend*/, curl_off_t /*sent*/) {
  auto& connection = *static_cast<CurlConnection*>(self);
  const curl_tlssessioninfo* tls = nullptr;
  curl_easy_getinfo(connection.easy.get(), CURLINFO_TLS_SSL_PTR, &tls);
  if (tls && tls->backend == CURLSSLBACKEND_OPENSSL && tls->internals) {
    connection.progress.tlsWasClosed =
        (SSL_get_shutdown(static_cast<const SSL*>(tls->internals)) & SSL_RECEIVED_SHUTDOWN) != 0;
  }
  return 0;
}

}  // namespace platform
