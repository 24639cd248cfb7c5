#pragma once

#include <string>
#include <vector>

#include "utility/logging/diagnostics.h"

namespace support {

/// Stands in for the host's log callback and keeps what arrives, from any thread. It installs
/// itself for the utility library. There is one at a time.
class CapturedLog {
 public:
  CapturedLog();

  /// For whatever else takes a host's log callback.
  static TAVOUtils::LogFunction callback();

  /// The lines since the last call, each as "40 TAVOUtils/XMLParser: text".
  std::vector<std::string> take();
};

}  // namespace support
