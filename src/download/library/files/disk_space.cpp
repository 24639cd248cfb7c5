#include "download/library/files/disk_space.h"

#include <filesystem>

#include "download/library/download_logger.h"
#include "platform/error_numbers.h"
#include "platform/user.h"

namespace {

constexpr platform::UserId kRoot = 0;

QuotaResult reportBytesLeft(const platform::DiskQuota& quota, std::uint64_t& availableBytes) {
  downloadLog::trace("dqb_bsoftlimit (%llu) ?", quota.softLimit);
  downloadLog::trace("dqb_bhardlimit (%llu) ?", quota.hardLimit);
  downloadLog::trace("dqb_curbytes (%llu) ?", quota.used);

  const auto left = bytesLeftOf(quota);
  if (!left) {
    downloadLog::trace(
        "Note there is Quota on system and not configured or zero quotaLimit specified for this user. Treating as quota not enabled.");
    return QuotaResult::NoQuota;
  }
  availableBytes = *left;
  downloadLog::trace("outAvailableQuotaSize (%llu) ?", availableBytes);
  return QuotaResult::Limited;
}

QuotaResult fail(tavo::PrintfFormat<QuotaResult, int, std::string> format, std::error_code error) {
  downloadLog::error(format, QuotaResult::Failed, platform::portableErrorNumber(error),
                     error.message());
  return QuotaResult::Failed;
}

std::uint64_t freeSpaceAt(const char* path) {
  std::error_code error;
  const auto space = std::filesystem::space(path, error);
  return error ? 0 : space.available;
}

}  // namespace

std::optional<std::uint64_t> bytesLeftOf(const platform::DiskQuota& quota) {
  const std::uint64_t limit = quota.softLimit != 0 ? quota.softLimit : quota.hardLimit;
  if (limit == 0) return std::nullopt;
  return limit > quota.used ? limit - quota.used : 0;
}

QuotaResult util_GetQuotaSize(const std::string& path, std::uint64_t& availableBytes) {
  const platform::UserId user = platform::effectiveUserId();
  if (user == kRoot || platform::realUserId() == kRoot) return QuotaResult::NoQuota;
  availableBytes = 0;

  bool enabled = false;
  if (const auto error = platform::areUserQuotasEnabled(path, enabled)) {
    if (error == std::errc::not_supported) return QuotaResult::NoQuota;
    return fail(
        "Error util_GetQuotaSize got (%d) while querying isQutoaEnabled. Errorno (%d). error msg -- %s",
        error);
  }
  if (!enabled) return QuotaResult::NoQuota;
  downloadLog::trace("isQutoaEnabled %d userID %d ", enabled, user);

  platform::DiskQuota quota;
  if (const auto error = platform::readUserQuota(path, user, quota)) {
    return fail(
        "Error util_GetQuotaSize got error (%d) while querying quota information. Errorno (%d). error msg -- %s",
        error);
  }
  return reportBytesLeft(quota, availableBytes);
}

bool isDiskSpaceAvailable(const char* path, std::uint64_t bytesNeeded) {
  std::uint64_t quotaLeft = 0;
  const QuotaResult quota = util_GetQuotaSize(path, quotaLeft);
  if (quota == QuotaResult::Failed) {
    downloadLog::error("Error util_GetQuotaSize got error.");
    return false;
  }
  if (quota == QuotaResult::Limited) {
    downloadLog::trace("availableQuotaSize ... %llu", quotaLeft);
    if (quotaLeft <= bytesNeeded) return false;
  }
  const std::uint64_t freeSpace = freeSpaceAt(path);
  downloadLog::trace("freeDiskSpace ... %llu", freeSpace);
  return bytesNeeded < freeSpace;
}
