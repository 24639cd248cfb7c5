#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/proxy_settings.h"

namespace platform {

/// The header fields of a message, in their order. Names are compared without regard to case.
class HttpFields {
 public:
  struct Field {
    std::string name;
    std::string value;
  };

  /// Replaces the fields of that name.
  void set(std::string name, std::string value);
  void add(std::string name, std::string value);
  void remove(std::string_view name);

  /// The values of all fields of that name, joined by ", ".
  std::optional<std::string> find(std::string_view name) const;

  bool empty() const { return fields.empty(); }
  auto begin() const { return fields.begin(); }
  auto end() const { return fields.end(); }

 private:
  std::vector<Field> fields;
};

enum class ProxyAuthScheme {
  Unsupported,
  Basic,
  Digest,
  Ntlm,  ///< the only one that uses an account domain
};

struct ProxyCredentials {
  ProxyAuthScheme scheme = ProxyAuthScheme::Basic;
  std::string accountDomain;
  std::string user;
  std::string password;
};

/// A request without a body.
struct HttpRequest {
  enum class Method { Get, Head };

  Method method = Method::Get;
  std::string url;
  HttpFields fields;
  ProxySettings proxies;
  std::optional<ProxyCredentials> proxyCredentials;
};

struct HttpResponseHead {
  static constexpr int kProxyAuthenticationRequired = 407;

  /// A "Set-Cookie" value, and the URL that answered with it.
  struct Cookie {
    std::string url;
    std::string text;
  };

  int status = 0;
  HttpFields fields;
  std::vector<Cookie> cookies;  ///< also those of the redirects that led here
  /// The strongest scheme that a proxy offers; nothing when it names none.
  std::optional<ProxyAuthScheme> proxyChallenge;
};

}  // namespace platform
