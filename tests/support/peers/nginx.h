#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/peers/certificate.h"
#include "support/peers/port.h"
#include "support/peers/server_process.h"

namespace support {

struct NginxOptions {
  std::uint64_t bytesPerSecond = 0;  ///< for each connection; 0 is no limit
  bool gzip = false;                 ///< packs the body for a client that accepts it
  int workers = 1;
  std::string directives;  ///< more of them, for the server block: "max_ranges 0;"
};

/// A real web server on loopback, with TLS on one port and without on another. It serves the files
/// of a folder, with ranges and ETags.
class Nginx {
 public:
  struct Request {
    std::string method;
    std::string target;
    int status = 0;
    std::string range;  ///< "bytes=0-99", or empty
    std::string authorization;
    std::uint64_t bodyBytesSent = 0;
    int connection = 0;  ///< the same for the requests of one connection
  };

  /// Starts the server. All its files are in `folder`, which is created when missing.
  Nginx(const std::string& folder, const Certificate& certificate,
        const NginxOptions& options = {});

  /// Puts a file on the server, with a new ETag, and returns its HTTPS URL.
  std::string serve(const std::string& name, std::string_view bytes);

  /// Where the file `name` is served from, for one that is too large for `serve`.
  std::string pathOf(const std::string& name) const;

  /// "https://127.0.0.1:4711"
  std::string origin() const { return "https://" + tlsPort.address(); }
  std::string url(const std::string& name = "") const;
  std::string plainUrl(const std::string& name = "") const;

  /// A request is logged just after its answer has gone out: wait for the last with `eventually`.
  std::vector<Request> requests() const;

  /// Drops all connections and refuses new ones, until `start` opens the same ports again.
  void stop() { process.reset(); }
  void start();

 private:
  const std::string folder;
  const Port tlsPort;
  const Port plainPort;
  std::filesystem::file_time_type lastChange =
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::optional<ServerProcess> process;
};

}  // namespace support
