/*
 * Leaves all parsing to libcurl: a text goes into a handle, and `urlOf` reads the parts back out.
 * `parse` fills a fresh handle once, `resolve` twice, first with its own text and then with the
 * reference. The comparisons use only the stored parts, and rely on the lower-case host and the
 * filled-in port.
 */
#include "platform/http/url.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include "platform/c_handle.h"
#include "platform/http/ascii.h"

namespace platform {
namespace {

using UrlHandle = CHandle<CURLU, &curl_url_cleanup>;

/// A text without a scheme is relative to what `handle` holds.
bool assign(const UrlHandle& handle, const std::string& text, unsigned flags) {
  // `c_str` would end at a NUL, and libcurl would judge only the text before it.
  return handle && text.find('\0') == std::string::npos &&
         curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), flags) == CURLUE_OK;
}

std::string partOf(const UrlHandle& handle, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  curl_url_get(handle.get(), part, &text, flags);
  // libcurl allocates the text, so it is freed here, once the result has copied it.
  const CHandle<char, &curl_free> owner(text);
  return text ? text : "";
}

std::optional<Url> urlOf(const UrlHandle& handle) {
  const std::string scheme = partOf(handle, CURLUPART_SCHEME);
  if (scheme != "http" && scheme != "https") return std::nullopt;
  std::string host = ascii::lowerCase(partOf(handle, CURLUPART_HOST));
  if (host.starts_with('[')) host = host.substr(1, host.size() - 2);
  return Url{.text = partOf(handle, CURLUPART_URL),
             .isHttps = scheme == "https",
             .host = host,
             .port = partOf(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT),
             .path = partOf(handle, CURLUPART_PATH)};
}

/// libcurl forgives a missing or an extra slash, and would take "temp" for the host of
/// "http:///temp/a".
bool hostFollowsScheme(std::string_view text) {
  ascii::takeUntil(':', text);
  return text.starts_with("//") && !text.starts_with("///");
}

bool isAddress(const std::string& host) {
  in_addr address{};
  // A colon can only mean IPv6, as the port is stored apart.
  return host.find(':') != std::string::npos || ::inet_pton(AF_INET, host.c_str(), &address) == 1;
}

}  // namespace

std::optional<Url> Url::parse(const std::string& text) {
  const UrlHandle handle(curl_url());
  if (!hostFollowsScheme(text) || !assign(handle, text, CURLU_PATH_AS_IS)) return std::nullopt;
  return urlOf(handle);
}

std::optional<Url> Url::resolve(const std::string& reference) const {
  const UrlHandle handle(curl_url());
  // Servers do send raw blanks and raw UTF-8 here.
  if (!assign(handle, text, CURLU_PATH_AS_IS) ||
      !assign(handle, reference, CURLU_ALLOW_SPACE | CURLU_URLENCODE)) {
    return std::nullopt;
  }
  return urlOf(handle);
}

bool Url::hasOriginOf(const Url& other) const {
  return isHttps == other.isHttps && host == other.host && port == other.port;
}

bool Url::liesIn(std::string_view domain) const {
  return host == domain || (!isAddress(host) && host.ends_with("." + std::string(domain)));
}

}  // namespace platform
