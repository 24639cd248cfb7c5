#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "platform/user.h"

namespace platform {

/// In bytes. A limit of 0 is none.
struct DiskQuota {
  std::uint64_t softLimit = 0;
  std::uint64_t hardLimit = 0;
  std::uint64_t used = 0;
};

/// Whether the volume of `path` limits its users. One that cannot gives `std::errc::not_supported`.
[[nodiscard]] std::error_code areUserQuotasEnabled(const std::string& path, bool& enabled);

[[nodiscard]] std::error_code readUserQuota(const std::string& path, UserId user, DiskQuota& quota);

}  // namespace platform
