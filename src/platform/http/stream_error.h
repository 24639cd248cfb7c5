#pragma once

#include <system_error>

namespace platform {

/// Why an HTTP stream failed. Domains and codes travel to other devices, which expect those of
/// macOS whatever system this is.
struct StreamError {
  enum class Domain : int {
    Custom = -1,
    Posix = 1,  ///< the code is a `portableErrorNumber`
    OsStatus = 2,
    Ssl = 3,
    Http = 4,
    Socks = 5,
    Ftp = 6,
    WinSock = 7,
    NetServices = 10,
    Mach = 11,
    NetDb = 12,
    SystemConfiguration = 13,
  };

  // Codes of the HTTP domain.
  static constexpr long kParseFailure = -1;
  static constexpr long kRedirectLoop = -2;
  static constexpr long kBadUrl = -3;
  static constexpr long kConnectionLost = -4;
  static constexpr long kUnsupportedAuthentication = -1000;
  static constexpr long kBadUserName = -1001;
  static constexpr long kBadPassword = -1002;
  static constexpr long kProxyUnreachable = -2094;

  // Of the NetDB domain.
  static constexpr long kNoSuchHost = 8;

  // Of the SSL domain.
  static constexpr long kTlsProtocolError = -9800;
  static constexpr long kBadCertificate = -9807;

  static StreamError http(long code) { return {Domain::Http, code}; }
  static StreamError posix(std::errc error);

  bool operator==(const StreamError&) const = default;

  Domain domain = Domain::Custom;
  long code = 0;
  /// The `errno` that goes with the failure, for the domains whose codes have no text.
  std::errc cause{};
};

}  // namespace platform
