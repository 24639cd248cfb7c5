#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/peers/port.h"
#include "support/peers/server_process.h"

namespace support {

/// A real proxy on loopback, for HTTP and HTTPS. A client uses it when `http_proxy` or
/// `https_proxy` is its `url`.
class Squid {
 public:
  enum class Authentication { None, Basic, Digest, Ntlm };

  // The one account. NTLM wants it as kDomain\kUser and takes any password; the others no domain.
  static constexpr const char* kUser = "alice";
  static constexpr const char* kPassword = "open sesame";
  static constexpr const char* kDomain = "office";

  struct Request {
    std::string method;  ///< "CONNECT" for HTTPS
    std::string target;
    int status = 0;
    std::string user;  ///< "-" for none
  };

  /// Starts the proxy. All its files are in `folder`, which is created when missing. Under root it
  /// runs as another user, who must be able to reach that folder.
  Squid(const std::string& folder, Authentication authentication);

  /// "http://127.0.0.1:4711"
  std::string url() const { return "http://" + port.address(); }

  /// A request is logged when it is over, a tunnel when it is closed: wait with `eventually`.
  std::vector<Request> requests() const;

 private:
  const std::string folder;
  const Port port;
  std::optional<ServerProcess> process;
};

}  // namespace support
