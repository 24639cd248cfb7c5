#pragma once

#include <string_view>

/// A URL cut at its delimiters, which belong to no part unless it says so. Nothing is decoded or
/// checked, and a missing part is empty. The parts point into the text of the URL.
struct UrlParts {
  explicit UrlParts(std::string_view url);

  std::string_view scheme;
  std::string_view credentials;  ///< "user:password@"
  std::string_view host;         ///< an IPv6 address keeps its brackets
  std::string_view port;
  std::string_view path;   ///< without its leading "/"
  std::string_view query;  ///< all that follows the path, from its "?" or "#" on
};
