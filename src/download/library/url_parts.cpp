#include "download/library/url_parts.h"

namespace {

constexpr std::string_view kSchemeEnd = "://";
constexpr auto kNowhere = std::string_view::npos;

/// Removes the first `count` characters from `text`, or all it has, and returns them.
std::string_view take(std::string_view& text, std::size_t count) {
  const std::string_view taken = text.substr(0, count);
  text.remove_prefix(taken.size());
  return taken;
}

}  // namespace

UrlParts::UrlParts(std::string_view url) {
  // A "://" inside a path or a query must not pass what follows it off as the host.
  if (const auto end = url.find(kSchemeEnd); end < url.find_first_of("/?#")) {
    scheme = take(url, end);
    take(url, kSchemeEnd.size());
  }

  std::string_view authority = take(url, url.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != kNowhere) credentials = take(authority, at + 1);
  const auto colon = authority.rfind(':');
  const bool hasPort = colon != kNowhere && authority.find(']', colon) == kNowhere;
  host = take(authority, hasPort ? colon : kNowhere);
  if (hasPort) port = authority.substr(1);

  if (url.starts_with('/')) take(url, 1);
  path = take(url, url.find_first_of("?#"));
  query = url;
}
