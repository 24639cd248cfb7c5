#pragma once

#include <map>
#include <string>

namespace tavo {

/// A block of lines that introduces a log.
struct stLogHeader {
  std::string topLine;                       ///< left out when empty
  std::map<std::string, std::string> lines;  ///< each is the key, directly followed by its value
  std::string bottomLine;                    ///< left out when empty
  bool merge = false;                        ///< becomes part of the target's own header, for good
};

}  // namespace tavo
