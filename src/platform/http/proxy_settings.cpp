/*
 * Reads the proxy settings from the environment and picks the proxy for a URL. The exceptions are
 * brought to one bare, lower-case form when they are read, so that `proxyFor` need not deal with
 * their spellings.
 */
#include "platform/http/proxy_settings.h"

#include <algorithm>

#include "platform/environment.h"
#include "platform/http/ascii.h"

namespace platform {
namespace {

std::string eitherVariable(const char* name, const char* otherName) {
  const std::string value = environmentVariable(name);
  // A variable that is set but empty counts as missing.
  return value.empty() ? environmentVariable(otherName) : value;
}

/// "*.example.com" and ".example.com" mean what "example.com" does, and "[::1]" what "::1" does.
std::string bareHost(std::string_view entry) {
  // Only the star goes here, and the next line takes the dot. A lone "*" stays whole, for
  // `proxyFor` to recognise.
  if (entry.starts_with("*.")) entry.remove_prefix(1);
  if (entry.starts_with('.') || entry.starts_with('[')) entry.remove_prefix(1);
  if (entry.ends_with(']')) entry.remove_suffix(1);
  return ascii::lowerCase(entry);
}

}  // namespace

std::string ProxySettings::proxyFor(const Url& url) const {
  const auto covers = [&](const std::string& host) { return host == "*" || url.liesIn(host); };
  if (std::ranges::any_of(exceptions, covers)) return "";
  return url.isHttps ? httpsProxy : httpProxy;
}

ProxySettings systemProxySettings() {
  ProxySettings settings{.httpProxy = eitherVariable("http_proxy", "HTTP_PROXY"),
                         .httpsProxy = eitherVariable("https_proxy", "HTTPS_PROXY")};
  const std::string exceptions = eitherVariable("no_proxy", "NO_PROXY");
  for (std::string_view rest = exceptions; !rest.empty();) {
    std::string host = bareHost(ascii::takeUntil(',', rest));
    // An entry like "*." comes down to nothing and is dropped.
    if (!host.empty()) settings.exceptions.push_back(std::move(host));
  }
  return settings;
}

}  // namespace platform
