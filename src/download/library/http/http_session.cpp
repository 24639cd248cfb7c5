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
  const std::lock_guard guard(proxyPasswordLock);
  proxyPassword = ProxyPassword::Untried;
  return true;
}

bool HttpSession::close() {
  client.reset();
  proxyManager.reset();
  return true;
}

HttpSession::ProxyOffer HttpSession::takeProxyOffer() {
  const std::lock_guard guard(proxyPasswordLock);
  switch (proxyPassword) {
    case ProxyPassword::Untried:
      proxyPassword = ProxyPassword::Offered;
      return ProxyOffer::Make;
    case ProxyPassword::Offered:
      return ProxyOffer::Wait;
    case ProxyPassword::Accepted:
      return ProxyOffer::Make;
    case ProxyPassword::Refused:
      break;
  }
  return ProxyOffer::Withhold;
}

void HttpSession::endProxyOffer(std::optional<bool> refused) {
  const std::lock_guard guard(proxyPasswordLock);
  if (refused) {
    proxyPassword = *refused ? ProxyPassword::Refused : ProxyPassword::Accepted;
  } else if (proxyPassword == ProxyPassword::Offered) {
    proxyPassword = ProxyPassword::Untried;
  }
}
