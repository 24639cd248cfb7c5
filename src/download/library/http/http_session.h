#pragma once

#include <memory>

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

 private:
  std::unique_ptr<ProxyManager> proxyManager;
  std::unique_ptr<platform::HttpClient> client;
};
