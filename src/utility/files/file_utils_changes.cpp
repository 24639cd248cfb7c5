#include <filesystem>

#include "platform/error_numbers.h"
#include "platform/file_attributes.h"
#include "utility/files/file_utils.h"
#include "utility/files/file_utils_internal.h"

namespace fs = std::filesystem;

namespace TAVOUtils {
namespace {

using files::kDiagnostics;

constexpr auto kSharedFolderMode = static_cast<fs::perms>(0775);

/// Creates the missing folders from the top down, and hands each new one to `prepare`.
bool createFolders(const fs::path& path, auto prepare) {
  fs::path folder;
  for (const auto& component : path) {
    folder /= component;
    std::error_code error;
    if (fs::create_directory(folder, error)) error = prepare(folder);
    if (error) return false;
  }
  return !path.empty();
}

/// The owner that new folders on the way to `path` take over.
std::optional<platform::Owner> inheritedOwner(const std::string& path, void* logger) {
  const std::string parent = FileUtils::GetExistentParentDirectory(path);
  kDiagnostics.info(logger, " shouldSetPermission is true, parent folder found  =  %s ", parent);
  const auto attributes = platform::attributesOf(parent);
  if (!attributes || attributes->isSymbolicLink) return std::nullopt;
  kDiagnostics.info(logger, "shouldSetPermission is true,owner =%d,group =%d",
                    attributes->owner.user, attributes->owner.group);
  return attributes->owner;
}

std::error_code removeItem(std::string path, bool recursive) {
  // With a "/" at its end, a symbolic link would stand for the folder that it points to.
  FileUtils::RemoveSeparatorAtEnd(path);
  std::error_code error;
  const bool removed = recursive ? fs::remove_all(path, error) > 0 : fs::remove(path, error);
  return removed || error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
}

}  // namespace

bool FileUtils::CreateDirectoryAtPath(const std::string& path, bool setPermissions, void* logger) {
  return CreateDirectoryAtPathEx(path, logger, setPermissions);
}

bool FileUtils::CreateDirectoryAtPathEx(const std::string& path, void* logger,
                                        bool setPermissions) {
  const auto owner = setPermissions ? inheritedOwner(path, logger) : std::nullopt;
  const bool created = createFolders(path, [&](const std::string& folder) {
    return setPermissions ? platform::setFolderAccess(folder, kSharedFolderMode, owner)
                          : std::error_code();
  });
  if (!created) kDiagnostics.error(logger, "Failed to create directory at path ex %s ", path);
  return created;
}

bool FileUtils::DeleteDirectoryAtPath(const std::string& path, std::vector<std::string>& /*unused*/,
                                      bool recursive, bool /*unused*/, void* logger,
                                      bool logSuccess) {
  if (path.empty()) return false;
  if (!recursive) {
    if (const auto names = files::namesInFolder(path); names && !names->empty()) return false;
  }
  if (const auto error = removeItem(path, recursive)) {
    kDiagnostics.warn(logger, "Failed to remove file. Error: %s", error.message());
    return false;
  }
  if (logSuccess) {
    kDiagnostics.info(logger, "Successfully deleted directory from path: %s. Recursive: %d", path,
                      recursive);
  }
  return true;
}

bool FileUtils::DeleteFileAtPath(const std::string& path, bool /*unused*/, void* /*logger*/) {
  std::error_code error;
  if (fs::status(path, error).type() == fs::file_type::not_found) return true;
  fs::remove(path, error);
  return !error;
}

bool FileUtils::RenamePathToPath(const std::string& from, const std::string& to, bool /*unused*/,
                                 void* logger) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) {
    kDiagnostics.error(logger, "Failed to rename Error code (%d:%s) the directory from %s to %s.",
                       platform::portableErrorNumber(error), error.message(), from, to);
  }
  return !error;
}

bool FileUtils::SetMode(const std::string& path, int mode) {
  std::error_code error;
  fs::permissions(path, static_cast<fs::perms>(mode), error);
  return !error;
}

}  // namespace TAVOUtils
