#include "download/library/http/http_session.h"

bool HttpSession::init(const DownloadLibraryPreferences* preferences, ErrorStruct& error) {
  if (!preferences) {
    error.errorCode = DownloadError::InvalidInput;
    error.recoverable = true;
    error.message = "Input preference is null";
    return false;
  }
  proxyManager = std::make_unique<ProxyManager>();
  client = std::make_unique<platform::HttpClient>();
  return true;
}

bool HttpSession::close() {
  client.reset();
  proxyManager.reset();
  return true;
}
