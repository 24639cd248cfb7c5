#pragma once

#include <cstdint>

#include "bench/measuring.h"

namespace bench {

/// One file from nginx on loopback, over TLS, for the engine, curl and aria2c.
struct Download {
  Results operator()(const Setting& setting) const;

  std::uint64_t size = 0;
  int connections = 1;               ///< of the engine and of aria2c; curl always has one
  std::uint64_t segmentSize = 0;     ///< of the engine's segments; 0 keeps its own
  std::uint64_t bytesPerSecond = 0;  ///< for each connection; 0 is an open link
  bool gzip = false;
  bool withCurl = true;
  bool wholeRoad = false;  ///< the module takes it from a push to a launch, in place of the engine
};

}  // namespace bench
