#pragma once

#include <map>
#include <string>

// Plain values that only the container client sends or reads. `toXmlString` gives "" when the
// document cannot be built.

/// What the user has told the container about the proxy.
struct ProxyCredentials {
  /// False when `xml` is not XML. A field whose element is missing stays as it was.
  bool fromXmlString(const std::string& xml);

  std::string userName;
  std::string password;
};

/// A request for the identity service's jump URL.
struct KRDJumpUrlData {
  std::string toXmlString() const;

  std::string clientId;
  std::string redirectURI;
  std::string scope;
  std::string responseType;
  std::string proxyUserName;
  std::string proxyPassword;
  std::string errorHandlingEnabled;
};

/// The arguments with which the host updates itself.
struct SelfUpdateData {
  std::string toXmlString() const;

  std::map<std::string, std::string> arguments;
};
