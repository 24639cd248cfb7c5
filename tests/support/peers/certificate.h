#pragma once

#include <string>

namespace support {

/// A throwaway, self-signed server certificate. A client trusts it when `SSL_CERT_FILE` names
/// `file`, or `SSL_CERT_DIR` its folder. Like all peers it throws when it cannot be set up.
struct Certificate {
  /// Writes its files into `folder`, which is created when missing.
  explicit Certificate(const std::string& folder,
                       const std::string& names = "DNS:localhost,IP:127.0.0.1");

  std::string file;
  std::string keyFile;
};

}  // namespace support
