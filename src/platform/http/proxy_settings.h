#pragma once

#include <string>
#include <vector>

#include "platform/http/url.h"

namespace platform {

/// Which proxies requests go through. The default is none.
struct ProxySettings {
  /// The proxy for `url`; empty when the request goes straight to its server.
  std::string proxyFor(const Url& url) const;

  std::string httpProxy;
  std::string httpsProxy;
  /// Hosts, in lower case, that need no proxy, and neither do the hosts below them. "*" is all.
  std::vector<std::string> exceptions;
};

/// From `http_proxy`, `https_proxy` and `no_proxy`, or else their upper-case forms.
ProxySettings systemProxySettings();

}  // namespace platform
