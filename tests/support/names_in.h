#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

/// The names in a folder, in order. A folder that is missing has none.
inline std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
    names.push_back(entry.path().filename());
  }
  std::ranges::sort(names);
  return names;
}

}  // namespace support
