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

/// A response may have any number; these are the ones that somebody looks for.
enum class HttpStatus : int {
  Continue = 100,
  Ok = 200,
  NonAuthoritative = 203,
  NoContent = 204,
  PartialContent = 206,
  MultipleChoices = 300,
  MovedPermanently = 301,
  Found = 302,
  SeeOther = 303,
  NotModified = 304,
  TemporaryRedirect = 307,
  PermanentRedirect = 308,
  Unauthorized = 401,
  NotFound = 404,
  ProxyAuthenticationRequired = 407,
  RequestTimeout = 408,
  TooManyRequests = 429,
  ServiceUnavailable = 503,
  GatewayTimeout = 504,
};

struct HttpResponseHead {
  /// A "Set-Cookie" value, and the URL that answered with it.
  struct Cookie {
    std::string url;
    std::string text;
  };

  HttpStatus status{};
  HttpFields fields;
  std::vector<Cookie> cookies;  ///< also those of the redirects that led here
  /// The strongest scheme that a proxy offers; nothing when it names none.
  std::optional<ProxyAuthScheme> proxyChallenge;
};

}  // namespace platform
