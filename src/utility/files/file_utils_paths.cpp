#include <algorithm>
#include <filesystem>

#include "platform/path_text.h"
#include "utility/files/file_utils.h"
#include "utility/files/file_utils_internal.h"

namespace TAVOUtils {

bool FileUtils::RemoveSeparatorAtEnd(std::string& path) {
  if (path.empty()) return false;
  path.erase(path.find_last_not_of('/') + 1);
  return true;
}

bool FileUtils::ConvertPathToOSPath(std::string& path) {
  StringUtils::Replace(path, "\\", "/");
  path = platform::standardizedPath(path);
  return true;
}

bool FileUtils::getAbsoluteFilePath(const std::string& path, std::string& out) {
  std::error_code error;
  const std::string canonical = std::filesystem::canonical(path, error);
  const bool found = !error && canonical.size() <= files::kMaxPathLength;
  out = found ? canonical : path;
  return found;
}

bool FileUtils::GetParentDirectory(std::string& path) {
  if (path.empty()) return false;
  path = platform::withoutLastComponent(path);
  if (path.empty()) path = ".";
  return true;
}

bool FileUtils::AppendPath(std::string& base, const std::string& part, void* /*logger*/) {
  if (base.empty() || part.empty()) return false;
  const std::string rest = part.substr(std::min(part.find_first_not_of('/'), part.size()));
  base += base.ends_with('/') ? rest : '/' + rest;
  return true;
}

bool FileUtils::GetFileNameFromPath(const std::string& path, std::string& out, void* /*logger*/) {
  if (const auto slash = path.rfind('/'); slash != std::string::npos) out = path.substr(slash + 1);
  return true;
}

}  // namespace TAVOUtils
