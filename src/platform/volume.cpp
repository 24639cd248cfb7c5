#include "platform/volume.h"

#include <mntent.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/c_handle.h"
#include "platform/error_numbers.h"
#include "platform/path_text.h"

namespace platform {
namespace {

constexpr std::size_t kMountEntrySize = std::size_t{4} * PATH_MAX;

constexpr auto kNetworkTypes =
    std::to_array<std::string_view>({"9p", "afpfs", "afs", "cifs", "smb3", "smbfs"});

/// A source that is no device does not tell: "tmpfs" and "overlay" are local. One that names a
/// server does, as "server:/export" or "https://server/".
bool isOnNetwork(std::string_view source, std::string_view type) {
  if (!source.starts_with('/') && source.find(':') != std::string_view::npos) return true;
  return std::ranges::find(kNetworkTypes, type) != kNetworkTypes.end();
}

}  // namespace

std::error_code findVolume(const std::string& path, Volume& volume, const std::string& mountTable) {
  std::error_code error;
  const std::string item = std::filesystem::canonical(path, error);
  if (error) return error;
  const CHandle<std::FILE, &::endmntent> table(::setmntent(mountTable.c_str(), "re"));
  if (!table) return lastError();

  // The deepest mount point wins, and of two at one place the later.
  std::string deepest;
  std::array<char, kMountEntrySize> texts{};
  for (mntent entry{}; ::getmntent_r(table.get(), &entry, texts.data(), texts.size());) {
    const std::string_view mountPoint = entry.mnt_dir;
    if (mountPoint.size() < deepest.size() || !liesWithin(item, mountPoint)) continue;
    deepest = mountPoint;
    volume = {.name = lastComponent(mountPoint),
              .isOnNetwork = isOnNetwork(entry.mnt_fsname, entry.mnt_type)};
  }
  return deepest.empty() ? std::make_error_code(std::errc::no_such_device) : std::error_code();
}

}  // namespace platform
