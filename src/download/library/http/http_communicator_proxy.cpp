// Answering a proxy that asks for credentials.

#include "download/library/download_logger.h"
#include "download/library/http/http_communicator.h"
#include "platform/lasting.h"
#include "utility/native_critical_section.h"
#include "utility/scope_exit.h"

namespace JHSHTTPCommunicator {
namespace {

using namespace std::chrono_literals;
using platform::ProxyAuthScheme;

/// How often a request looks again at a lock, or at an offer of the password, that another holds.
constexpr auto kPollInterval = 10ms;

/// One NTLM login at a time in the whole process.
platform::Lasting<TAVOUtils::NativeCriticalSection> ntlmLock(
    "JHSHTTPCommunicator::HttpCommunicator::NTLM");

platform::ProxyCredentials credentialsFor(ProxyAuthScheme scheme,
                                          const DownloadLibraryPreferences& preferences) {
  platform::ProxyCredentials credentials{
      .scheme = scheme, .user = preferences.proxyUser, .password = preferences.proxyPassword};
  if (const auto backslash = credentials.user.find('\\'); backslash != std::string::npos) {
    credentials.accountDomain = credentials.user.substr(0, backslash);
    credentials.user.erase(0, backslash + 1);
  }
  return credentials;
}

}  // namespace

bool HttpCommunicator::isProxyAuthRequired(std::optional<ProxyAuthScheme>& scheme) const {
  const platform::HttpResponseHead* head = readStream->responseHead();
  if (!head || head->status != HttpStatus::ProxyAuthenticationRequired) return false;
  scheme = head->proxyChallenge;
  return true;
}

HttpCommunicator::AuthResult HttpCommunicator::applyProxyCredentials() {
  std::optional<ProxyAuthScheme> scheme;
  if (!isProxyAuthRequired(scheme)) return AuthResult::NotNeeded;
  readStream.reset();
  if (!scheme) {
    classifyStatusCode(HttpStatus::ProxyAuthenticationRequired);
    return AuthResult::Failed;
  }

  const auto credentials = credentialsFor(*scheme, *preferences);
  if (const auto refusal = platform::checkProxyCredentials(credentials)) {
    mapStreamError(*refusal);
    return AuthResult::Failed;
  }
  request.proxyCredentials = credentials;
  // A stream that fails as it opens says why at its first read, as every other does, and is logged
  // once.
  openStream();
  return AuthResult::Applied;
}

bool HttpCommunicator::checkAuthFailAndRetry(std::span<char> buffer, std::uint64_t& bytesRead) {
  std::optional<ProxyAuthScheme> scheme;
  if (!isProxyAuthRequired(scheme)) return true;
  if (scheme != ProxyAuthScheme::Ntlm) return exchangeCredentials(buffer, bytesRead);

  // The holder may be waiting for a silent proxy, and a close must not wait with it.
  while (!ntlmLock->tryEnter()) {
    if (sleepFor(kPollInterval)) continue;
    readStream.reset();
    return false;
  }
  const TAVOUtils::ScopeExit leave([] {
    downloadLog::trace("Inside checkAuthFailAndRetry: Releasing NTLM critical section");
    ntlmLock->leave();
  });
  downloadLog::trace("Inside checkAuthFailAndRetry: NTLM detected, acquired critical section");
  return exchangeCredentials(buffer, bytesRead);
}

/// The credentials go out once: the stream answers the challenge of a scheme such as NTLM on its
/// own, so a proxy that still refuses has refused the password, and asking again could lock the
/// account. Its 407 stays as the response. The session keeps the other requests of the download
/// from offering it again meanwhile, or after the refusal.
bool HttpCommunicator::exchangeCredentials(std::span<char> buffer, std::uint64_t& bytesRead) {
  using enum HttpSession::ProxyOffer;
  HttpSession::ProxyOffer offer = session->takeProxyOffer();
  for (; offer == Wait; offer = session->takeProxyOffer()) {
    if (sleepFor(kPollInterval)) continue;
    readStream.reset();
    return false;
  }
  if (offer == Withhold) {
    downloadLog::trace("Inside checkAuthFailAndRetry: the proxy has refused the password already");
    return true;
  }

  std::optional<bool> refused;
  const TAVOUtils::ScopeExit endOffer([&] { session->endProxyOffer(refused); });
  const AuthResult result = applyProxyCredentials();
  if (result == AuthResult::Failed) {
    downloadLog::trace("Inside checkAuthFailAndRetry: AuthError");
    return false;
  }
  if (result == AuthResult::Applied && !readBlocking(buffer, bytesRead)) {
    downloadLog::trace("Inside checkAuthFailAndRetry: AuthFail, bytesRead=-1");
    return false;
  }
  std::optional<ProxyAuthScheme> scheme;
  if (result == AuthResult::Applied) refused = isProxyAuthRequired(scheme);
  return true;
}

}  // namespace JHSHTTPCommunicator
