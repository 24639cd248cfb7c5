#include "platform/http/cookie_store.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>

#include "platform/clock.h"
#include "platform/http/ascii.h"
#include "platform/http/url.h"
#include "platform/lasting.h"

namespace platform {
namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

// What RFC 6265 asks a store to hold at least.
constexpr std::size_t kMaxCookieSize = 4096;
constexpr std::size_t kMaxCookies = 3000;

sys_seconds now() {
  return std::chrono::floor<seconds>(Clock::wallTime());
}

std::optional<sys_seconds> parseMaxAge(std::string_view text) {
  int age = 0;
  const auto [end, error] = std::from_chars(text.begin(), text.end(), age);
  if (text.empty() || end != text.end()) return std::nullopt;
  if (error == std::errc()) return now() + seconds(age);
  return text.starts_with('-') ? sys_seconds::min() : sys_seconds::max();
}

std::optional<sys_seconds> parseDate(std::string_view text) {
  const std::time_t time = curl_getdate(std::string(text).c_str(), nullptr);
  return time == -1 ? std::nullopt : std::optional(sys_seconds(seconds(time)));
}

/// The folder of the URL: "/a" for "/a/b".
std::string defaultPath(const Url& url) {
  return url.path.substr(0, std::max<std::size_t>(url.path.rfind('/'), 1));
}

void applyAttributes(std::string_view attributes, const Url& url, Cookie& cookie) {
  std::optional<sys_seconds> byAge;
  while (!attributes.empty()) {
    auto value = ascii::takeUntil(';', attributes);
    const std::string name = ascii::lowerCase(ascii::takeUntil('=', value));
    value = ascii::trimmed(value);
    if (name == "domain" && !value.empty()) {
      cookie.domain = ascii::lowerCase(value.substr(value.starts_with('.') ? 1 : 0));
      cookie.isHostOnly = false;
    } else if (name == "path") {
      cookie.path = value.starts_with('/') ? std::string(value) : defaultPath(url);
    } else if (name == "secure") {
      cookie.isSecure = true;
    } else if (name == "expires") {
      cookie.expiry = parseDate(value).value_or(cookie.expiry);
    } else if (name == "max-age") {
      if (const auto expiry = parseMaxAge(value)) byAge = expiry;
    }
  }
  cookie.expiry = byAge.value_or(cookie.expiry);
}

std::optional<Cookie> parseCookie(const Url& url, std::string_view text) {
  // A cookie that cannot be sent back would fail every later request.
  const auto isControl = [](unsigned char c) { return c < ' ' && c != '\t'; };
  if (text.size() > kMaxCookieSize || std::ranges::any_of(text, isControl)) return std::nullopt;

  auto pair = ascii::takeUntil(';', text);
  if (pair.find('=') == std::string_view::npos || pair.starts_with('=')) return std::nullopt;
  Cookie cookie{.name = std::string(ascii::takeUntil('=', pair)),
                .value = std::string(ascii::trimmed(pair)),
                .domain = url.host,
                .path = defaultPath(url)};
  applyAttributes(text, url, cookie);

  // Nobody speaks for a whole top-level domain.
  const bool isTooWide = cookie.domain != url.host && cookie.domain.find('.') == std::string::npos;
  if (isTooWide || !url.liesIn(cookie.domain)) return std::nullopt;
  return cookie;
}

bool pathCovers(const std::string& cookiePath, const std::string& path) {
  return path == cookiePath ||
         path.starts_with(cookiePath.ends_with('/') ? cookiePath : cookiePath + "/");
}

bool goesTo(const Cookie& cookie, const Url& url) {
  return (cookie.isHostOnly ? url.host == cookie.domain : url.liesIn(cookie.domain)) &&
         pathCovers(cookie.path, url.path) && (url.isHttps || !cookie.isSecure) &&
         cookie.expiry > now();
}

}  // namespace

CookieStore& CookieStore::shared() {
  static Lasting<CookieStore> store;
  return *store;
}

void CookieStore::store(const std::string& url, std::string_view setCookie) {
  const auto origin = Url::parse(url);
  const auto cookie = origin ? parseCookie(*origin, setCookie) : std::nullopt;
  if (!cookie) return;

  const std::lock_guard guard(lock);
  const auto earlier = std::ranges::find_if(cookies, [&](const Cookie& each) {
    return each.name == cookie->name && each.domain == cookie->domain && each.path == cookie->path;
  });
  (earlier == cookies.end() ? cookies.emplace_back() : *earlier) = *cookie;
  std::erase_if(cookies, [time = now()](const Cookie& each) { return each.expiry <= time; });
  if (cookies.size() > kMaxCookies) cookies.erase(cookies.begin());
}

std::vector<Cookie> CookieStore::cookiesFor(const std::string& url) const {
  const auto target = Url::parse(url);
  if (!target) return {};

  const std::lock_guard guard(lock);
  std::vector<Cookie> matching;
  std::ranges::copy_if(cookies, std::back_inserter(matching),
                       [&](const Cookie& cookie) { return goesTo(cookie, *target); });
  std::ranges::stable_sort(matching, std::greater(),
                           [](const Cookie& cookie) { return cookie.path.size(); });
  return matching;
}

void CookieStore::clear() {
  const std::lock_guard guard(lock);
  cookies.clear();
}

}  // namespace platform
