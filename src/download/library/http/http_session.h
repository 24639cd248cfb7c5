#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "download/library/download_library_preferences.h"
#include "download/library/download_records.h"
#include "download/library/http/proxy_manager.h"
#include "platform/http/http_client.h"

/// What the communicators of one download share: its proxy settings and its connections. The
/// shared state of the download owns it. `init` and `close` are called while no request runs; in
/// between any thread may call the rest.
class HttpSession {
 public:
  bool init(const DownloadLibraryPreferences* preferences, ErrorStruct& error);

  /// Both are null before `init` and after `close`.
  ProxyManager* getProxyManager() const { return proxyManager.get(); }
  platform::HttpClient* getClient() const { return client.get(); }

  /// Ends the connections and the threads that served them. Always true.
  bool close();

  /// What a request that meets a proxy's challenge does with the download's password. It is
  /// offered once until the proxy answers, and never again once the proxy has refused it: each
  /// refusal may count against the account, whatever the number of threads.
  enum class ProxyOffer { Make, Wait, Withhold };
  ProxyOffer takeProxyOffer();
  /// Ends the offer that `takeProxyOffer` gave: with the proxy's answer, or with none, and then
  /// the next request offers it.
  void endProxyOffer(std::optional<bool> refused);

 private:
  enum class ProxyPassword { Untried, Offered, Accepted, Refused };

  std::unique_ptr<ProxyManager> proxyManager;
  std::unique_ptr<platform::HttpClient> client;
  std::mutex proxyPasswordLock;
  ProxyPassword proxyPassword = ProxyPassword::Untried;  // guarded by proxyPasswordLock
};
