#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/disk_quota.h"

enum class QuotaResult : int { Failed = -1, NoQuota = 0, Limited = 1 };

/// What is left below the soft limit, or else the hard one. Nothing when there is neither.
std::optional<std::uint64_t> bytesLeftOf(const platform::DiskQuota& quota);

/// The effective user's quota on the volume of `path`. When it is `Limited`, `availableBytes` is
/// what is left of it.
QuotaResult util_GetQuotaSize(const std::string& path, std::uint64_t& availableBytes);

/// Whether both the user's quota and the volume of `path` have more than `bytesNeeded` left.
/// A path that does not exist has no room.
bool isDiskSpaceAvailable(const char* path, std::uint64_t bytesNeeded);
