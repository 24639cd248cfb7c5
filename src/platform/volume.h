#pragma once

#include <string>
#include <system_error>

namespace platform {

/// A mounted file system.
struct Volume {
  /// The last component of its mount point, which the desktop takes from a disk's label.
  std::string name;
  bool isOnNetwork = false;
};

/// The volume that holds `path`, which must exist. Only tests name another table.
[[nodiscard]] std::error_code findVolume(const std::string& path, Volume& volume,
                                         const std::string& mountTable = "/proc/self/mounts");

}  // namespace platform
