#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;
  bool isHostOnly = true;
  std::string path;
  bool isSecure = false;
  std::chrono::sys_seconds expiry = std::chrono::sys_seconds::max();
};

/// Keeps cookies in memory, by the rules of RFC 6265. Any thread may call it.
class CookieStore {
 public:
  /// The store of the process.
  static CookieStore& shared();

  /// Takes the value of a "Set-Cookie" field with which `url` answered, or ignores it.
  void store(const std::string& url, std::string_view setCookie);

  /// The cookies for a request, the longest path first.
  std::vector<Cookie> cookiesFor(const std::string& url) const;

  /// For tests: forgets them all.
  void clear();

 private:
  mutable std::mutex lock;
  std::vector<Cookie> cookies;  // the oldest first; guarded by lock
};

}  // namespace platform
