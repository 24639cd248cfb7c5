#include "platform/disk_quota.h"

#include <fcntl.h>
#include <sys/quota.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/descriptor.h"
#include "platform/error_numbers.h"

namespace platform {
namespace {

std::error_code askQuotaControl(const std::string& path, unsigned command, UserId user,
                                void* answer) {
  const Descriptor item(::open(path.c_str(), O_PATH | O_CLOEXEC));
  if (!item || ::syscall(SYS_quotactl_fd, item.get(), QCMD(command, USRQUOTA), user, answer) != 0) {
    return lastError();
  }
  return {};
}

}  // namespace

std::error_code areUserQuotasEnabled(const std::string& path, bool& enabled) {
  std::uint32_t format = 0;
  const auto error = askQuotaControl(path, Q_GETFMT, /*user=*/0, &format);
  enabled = !error;
  switch (error.value()) {
    case ESRCH:  // switched off
      return {};
    case ENOSYS:  // the kernel or the file system has no quotas
    case EINVAL:  // it has none for users
    case EPERM:   // a container hides them
      return std::make_error_code(std::errc::not_supported);
    default:
      return error;
  }
}

std::error_code readUserQuota(const std::string& path, UserId user, DiskQuota& quota) {
  dqblk record{};
  if (const auto error = askQuotaControl(path, Q_GETQUOTA, user, &record)) return error;
  quota = {.softLimit = record.dqb_bsoftlimit * QIF_DQBLKSIZE,
           .hardLimit = record.dqb_bhardlimit * QIF_DQBLKSIZE,
           .used = record.dqb_curspace};
  return {};
}

}  // namespace platform
