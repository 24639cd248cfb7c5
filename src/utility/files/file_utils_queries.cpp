#include <filesystem>

#include "platform/file_attributes.h"
#include "utility/files/file_utils.h"
#include "utility/files/file_utils_internal.h"

namespace fs = std::filesystem;

namespace TAVOUtils {
namespace {

/// Where the file browser keeps a folder's view settings.
constexpr const char* kViewSettingsFile = ".DS_Store";

/// Appends the entries of `top / below` whose paths from `top` on are longer than `suffix` and end
/// with it. It follows no symbolic link below `top`.
void listEntries(const fs::path& top, const fs::path& below, const std::string& suffix,
                 bool recursive, std::vector<std::string>& out) {
  for (const auto& name : files::namesInFolder(top / below).value_or(std::vector<std::string>())) {
    const std::string relative = below / name;
    const fs::path path = top / relative;
    if (!recursive && files::isFolder(path)) continue;
    if (relative.size() > suffix.size() && relative.ends_with(suffix)) out.push_back(path);

    std::error_code ignored;
    if (fs::is_directory(fs::symlink_status(path, ignored))) {
      listEntries(top, relative, suffix, recursive, out);
    }
  }
}

}  // namespace

bool FileUtils::PathExists(const std::string& path, void* /*logger*/) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

bool FileUtils::PathExists(const std::string& path, bool& isDirectory, void* logger) {
  isDirectory = files::isFolder(path);
  return isDirectory || PathExists(path, logger);
}

bool FileUtils::isDirectoryEmpty(const std::string& path) {
  const auto names = files::namesInFolder(path);
  return names && (names->empty() || (names->size() == 1 && names->front() == kViewSettingsFile));
}

bool FileUtils::GetFileSize(const std::string& path, unsigned long long& size) {
  const auto attributes = platform::attributesOf(path);
  size = attributes ? attributes->size : 0;
  return attributes.has_value();
}

std::string FileUtils::GetExistentParentDirectory(std::string path) {
  while (!PathExists(path)) {
    const std::string child = path;
    if (!GetParentDirectory(path) || path == child) return "";
  }
  return path;
}

bool FileUtils::GetFilePathsAtPath(const std::string& path, std::vector<std::string>& out,
                                   bool recursive, void* /*logger*/) {
  listEntries(path, /*below=*/"", /*suffix=*/"", recursive, out);
  return true;
}

bool FileUtils::GetFilePathsWithExtensionAtPath(const std::string& path,
                                                const std::string& extension,
                                                std::vector<std::string>& out, bool recursive,
                                                void* /*logger*/) {
  const std::string suffix = extension.starts_with('.') ? extension : '.' + extension;
  listEntries(path, /*below=*/"", suffix, recursive, out);
  return true;
}

}  // namespace TAVOUtils
