#pragma once

/// The names of the host's messages that the notification manager hands on to its modules.
namespace hostMessages {
inline constexpr const char* kUserContextData = "UserContextData";
inline constexpr const char* kSignInComplete = "SignInComplete";
inline constexpr const char* kSignedOut = "SignedOut";
inline constexpr const char* kSigningOut = "SigningOut";
inline constexpr const char* kOnOSTrayAction = "onOSTrayAction";
inline constexpr const char* kProxyCredentialsUpdated = "proxyCredentialsUpdated";
inline constexpr const char* kNoNetworkErrorRetry = "NoNetworkErrorRetry";
inline constexpr const char* kNoNetworkErrorRetryCancel = "NoNetworkErrorRetryCancel";
inline constexpr const char* kUpdateCloudList = "UpdateCloudList";
inline constexpr const char* kTimestampDrift = "TimestampDrift";
}  // namespace hostMessages
