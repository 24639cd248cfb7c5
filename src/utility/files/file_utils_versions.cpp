#include "platform/bundle.h"
#include "platform/file.h"
#include "platform/property_list.h"
#include "utility/files/file_utils.h"
#include "utility/files/file_utils_internal.h"
#include "utility/files/mach_o.h"

namespace TAVOUtils {
namespace {

using files::kDiagnostics;

bool mapLibrary(const std::string& path, platform::MappedBytes& library, void* logger) {
  platform::File file;
  if (file.open(path, platform::File::Mode::Read)) {
    kDiagnostics.error(logger, "Error Failed open the dylib %s while getting its version", path);
    return false;
  }
  std::uint64_t size = 0;
  if (file.getSize(size)) {
    kDiagnostics.error(logger, "Error Failed to fstat file '%s' while getting its version", path);
    return false;
  }
  if (file.map(size, library)) {
    kDiagnostics.error(logger, "Error Failed map the dylib %s while getting its version", path);
    return false;
  }
  return true;
}

/// Reports whether the library at `path` gave a version `text`, and reads that into `version`.
bool takeVersion(const std::optional<std::string>& text, const std::string& path,
                 StringUtils::PackageVersion& version, void* logger) {
  if (!text) {
    kDiagnostics.error(logger, "Error Failed to get the dylib %s  version", path);
    return false;
  }
  StringUtils::GetPackageVersionFromPackageVersionString(*text, version);
  kDiagnostics.info(logger, "Version for the dylib %s successfully obtained", path);
  return true;
}

}  // namespace

bool FileUtils::GetDynamicLibraryVersion(const std::string& path,
                                         StringUtils::PackageVersion& version, void* logger) {
  platform::MappedBytes library;
  if (!mapLibrary(path, library, logger)) return false;
  if (machO::isUniversal(library.view())) {
    kDiagnostics.info(
        logger,
        "Dynamic library is universal so calling the GetUniversalDynamicLibraryVersion method");
    return GetUniversalDynamicLibraryVersion(path, version, logger);
  }
  return takeVersion(machO::versionOfThinFile(library.view()), path, version, logger);
}

bool FileUtils::GetUniversalDynamicLibraryVersion(const std::string& path,
                                                  StringUtils::PackageVersion& version,
                                                  void* logger) {
  platform::MappedBytes library;
  return mapLibrary(path, library, logger) &&
         takeVersion(machO::versionOfUniversalFile(library.view(), logger), path, version, logger);
}

bool FileUtils::GetBundleExecutablePath(const std::string& bundlePath, std::string& out) {
  const auto executable = platform::findBundleExecutable(bundlePath);
  if (executable) out = *executable;
  return executable.has_value();
}

bool FileUtils::getApplicationVersion(std::string appPath, std::string& version) {
  AppendPath(appPath, "/Contents/Info.plist");
  const auto text = platform::PropertyList::load(appPath)["CFBundleShortVersionString"].text();
  if (text) version = *text;
  return text.has_value();
}

}  // namespace TAVOUtils
