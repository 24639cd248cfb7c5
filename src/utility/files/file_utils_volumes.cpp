#include "platform/path_text.h"
#include "platform/property_list.h"
#include "platform/volume.h"
#include "utility/files/file_utils.h"
#include "utility/files/file_utils_internal.h"

namespace TAVOUtils {
namespace {

using files::kDiagnostics;
using platform::PropertyList;

constexpr auto kDiskImageTool = platform::SystemTool::DiskImages;

std::optional<std::string> firstMountPointOf(const PropertyList& image) {
  for (const auto& entity : image["system-entities"].items()) {
    if (auto mountPoint = entity["mount-point"].text()) return mountPoint;
  }
  return std::nullopt;
}

/// Where the disk-image tool says that the image is attached.
std::optional<std::string> findMountPoint(const std::string& imagePath, void* logger) {
  std::string status;
  if (!files::runTool(kDiskImageTool, {"info", "-plist"}, &status)) {
    kDiagnostics.error(logger, "Error Failed to find the already mounted location ....");
    return std::nullopt;
  }
  const std::string wanted = platform::standardizedPath(imagePath);
  for (const auto& image : PropertyList::parse(status)["images"].items()) {
    const auto path = image["image-path"].text();
    if (path && platform::standardizedPath(*path) == wanted) return firstMountPointOf(image);
  }
  return std::nullopt;
}

}  // namespace

bool FileUtils::GetVolumeNameOfPath(const std::string& path, std::string& out, void* /*logger*/) {
  if (!path.starts_with('/')) return false;
  platform::Volume volume;
  for (std::string place = path; const auto error = platform::findVolume(place, volume);
       place = platform::withoutLastComponent(place)) {
    const bool isMissing =
        error == std::errc::no_such_file_or_directory || error == std::errc::filename_too_long;
    if (!isMissing || place == "/") return false;
  }
  out = volume.name;
  return true;
}

bool FileUtils::isPathANetworkDrive(const std::string& path) {
  platform::Volume volume;
  return !platform::findVolume(path, volume) && volume.isOnNetwork;
}

bool FileUtils::MountDmgAtPath(const std::string& imagePath, std::string& requestedMountPoint,
                               std::string& mountPoint, bool /*unused*/, bool& attachedHere,
                               void* logger) {
  if (files::runTool(kDiskImageTool,
                     {"attach", imagePath, "-noverify", "-noautoopen", "-nobrowse", "-noautofsck",
                      "-readonly", "-quiet", "-mountpoint", requestedMountPoint})) {
    mountPoint = requestedMountPoint;
    attachedHere = true;
    return !mountPoint.empty();
  }
  kDiagnostics.error(logger,
                     "NOTE Failed to mount the package dmg. checking if already mounted...");
  const auto existing = findMountPoint(imagePath, logger);
  mountPoint = existing.value_or("");
  if (existing) attachedHere = false;
  return !mountPoint.empty();
}

bool FileUtils::UnmountDmgAtPath(const std::string& mountPoint, void* logger) {
  if (files::runTool(kDiskImageTool, {"detach", mountPoint, "-quiet"})) return true;
  kDiagnostics.error(logger, "Error Failed to unmount");
  return false;
}

}  // namespace TAVOUtils
