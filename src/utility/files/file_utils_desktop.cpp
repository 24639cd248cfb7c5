#include <filesystem>
#include <tuple>

#include "platform/file_attributes.h"
#include "platform/process.h"
#include "utility/files/file_utils.h"
#include "utility/files/file_utils_internal.h"
#include "utility/strings/percent_encoding.h"

namespace TAVOUtils {
namespace {

bool requireFolder(const std::string& path, void* logger) {
  if (files::isFolder(path)) return true;
  files::kDiagnostics.warn(logger, "Directory to open not present at location '%s'", path);
  return false;
}

std::string fileUrlOf(const std::string& path) {
  std::error_code ignored;
  return "file://" + percentEncode(std::filesystem::absolute(path, ignored).native(), "/-._~");
}

}  // namespace

bool FileUtils::HideDirectoryAtPath(const std::string& path, void* logger) {
  if (!requireFolder(path, logger)) return false;
  platform::setHidden(path, /*hidden=*/true);
  return true;
}

bool FileUtils::UnHideDirectoryAtPath(const std::string& path, void* logger) {
  if (!requireFolder(path, logger)) return false;
  platform::setHidden(path, /*hidden=*/false);
  return true;
}

bool FileUtils::OpenDirectoryAtPath(const std::string& path, void* logger) {
  if (!requireFolder(path, logger)) return false;
  if (const auto browser = platform::findSystemTool(platform::SystemTool::FileBrowser)) {
    std::ignore = platform::startProgram(*browser, {fileUrlOf(path)});
  }
  return true;
}

}  // namespace TAVOUtils
