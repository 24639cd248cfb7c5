#pragma once

#include <mutex>

#include "download/library/mutex.h"
#include "platform/http/proxy_settings.h"

/// The system's proxy settings as one download sees them: as they were when it began, until a
/// change is reported. The download's `HttpSession` owns it. Any thread may call it.
class ProxyManager {
 public:
  ProxyManager() { obtainProxySettings(); }

  void obtainProxySettings() { setGProxyDict(platform::systemProxySettings()); }

  /// Streams that are opened from now on get the new settings.
  void proxyHasChanged() { obtainProxySettings(); }

  platform::ProxySettings gProxyDict() const {
    const std::lock_guard guard(lock);
    return proxies;
  }

  void setGProxyDict(platform::ProxySettings settings) {
    const std::lock_guard guard(lock);
    proxies = std::move(settings);
  }

 private:
  mutable Mutex lock;
  platform::ProxySettings proxies;  // guarded by lock
};
