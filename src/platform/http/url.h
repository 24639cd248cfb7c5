#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// An absolute HTTP or HTTPS URL that names a host.
struct Url {
  static std::optional<Url> parse(const std::string& text);

  /// Where `reference`, the "Location" of a redirect, leads from here.
  std::optional<Url> resolve(const std::string& reference) const;

  /// Whether scheme, host and port agree.
  bool hasOriginOf(const Url& other) const;

  /// Whether the host is `domain`, or a name (not an address) below it.
  bool liesIn(std::string_view domain) const;

  std::string text;
  bool isHttps = false;
  std::string host;  ///< in lower case; an IPv6 address without its brackets
  std::string port;
  std::string path;  ///< without the query
};

}  // namespace platform
