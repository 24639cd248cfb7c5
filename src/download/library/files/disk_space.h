#pragma once

#include <cstdint>
#include <string>

enum class QuotaResult : int { Failed = -1, NoQuota = 0, Limited = 1 };

/// The effective user's quota on the volume of `path`. When it is `Limited`, `availableBytes` is
/// what is left of it.
QuotaResult util_GetQuotaSize(const std::string& path, std::uint64_t& availableBytes);

/// Whether both the user's quota and the volume of `path` have more than `bytesNeeded` left.
/// A path that does not exist has no room.
bool isDiskSpaceAvailable(const char* path, std::uint64_t bytesNeeded);
