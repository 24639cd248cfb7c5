#pragma once

#include <string>

namespace platform {

/// Where the trusted certificates are. Either path may be empty.
struct TrustStore {
  std::string file;
  std::string folder;
};

/// The system's store, unless `SSL_CERT_FILE` or `SSL_CERT_DIR` replaces it.
TrustStore systemTrustStore();

}  // namespace platform
