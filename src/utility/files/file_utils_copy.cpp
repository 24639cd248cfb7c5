#include <algorithm>
#include <filesystem>

#include "platform/file.h"
#include "platform/path_text.h"
#include "utility/files/file_utils.h"
#include "utility/files/file_utils_internal.h"
#include "utility/scope_exit.h"

namespace fs = std::filesystem;

namespace TAVOUtils {
namespace {

using files::kDiagnostics;
using platform::File;

enum class CopyResult { Done, NotCopied, NotReplaced };

/// What is at the path itself: a symbolic link does not count by its target.
fs::file_status statusOf(const fs::path& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored);
}

/// The set-id bits are left out: the copy may have another owner.
bool copyMode(const fs::path& from, const fs::path& to) {
  return FileUtils::SetMode(to, static_cast<int>(statusOf(from).permissions() & fs::perms::all));
}

bool copyFile(const fs::path& from, const fs::path& to) {
  File source;
  File copy;
  if (source.open(from, File::Mode::Read) || copy.open(to, File::Mode::CreateNew)) return false;
  return copyMode(from, to) && !source.copyTo(copy) && !copy.close();
}

bool copyItem(const fs::path& from, const fs::path& to) {
  const fs::file_status status = statusOf(from);
  if (fs::is_regular_file(status)) return copyFile(from, to);
  std::error_code error;
  if (fs::is_symlink(status)) {
    fs::copy_symlink(from, to, error);
    return !error;
  }
  const auto names = files::namesInFolder(from);
  const auto copyEntry = [&](const std::string& name) { return copyItem(from / name, to / name); };
  return names && fs::create_directory(to, error) && std::ranges::all_of(*names, copyEntry) &&
         copyMode(from, to);
}

/// Such a copy would go on to copy itself.
bool isCopyIntoItself(const std::string& src, const std::string& dst) {
  std::error_code ignored;
  return fs::is_directory(statusOf(src)) &&
         platform::liesWithin(fs::weakly_canonical(dst, ignored).native(),
                              fs::canonical(src, ignored).native());
}

/// Makes the copy beside `dst`, and puts it in place only when it is whole.
CopyResult copyThroughDraft(const std::string& src, std::string dst, bool replace) {
  FileUtils::RemoveSeparatorAtEnd(dst);
  const bool isOccupied = fs::exists(statusOf(dst));
  if (dst.empty() || (isOccupied && !replace) || isCopyIntoItself(src, dst)) {
    return CopyResult::NotCopied;
  }
  std::error_code error;
  // A link that leads to the destination would take the place of the only content there is.
  if (fs::is_symlink(statusOf(src)) && fs::equivalent(src, dst, error)) return CopyResult::Done;

  const std::string draft = platform::draftPathBeside(dst);
  const ScopeExit removeDraft([&] { fs::remove_all(draft, error); });
  if (!copyItem(src, draft)) return CopyResult::NotCopied;

  // A rename replaces a file, but not even an empty folder.
  if (replace && fs::is_directory(statusOf(dst))) fs::remove(dst, error);
  fs::rename(draft, dst, error);
  if (!error) return CopyResult::Done;
  return isOccupied ? CopyResult::NotReplaced : CopyResult::NotCopied;
}

}  // namespace

bool FileUtils::CopyFileFromSourceToDestination(const std::string& src, const std::string& dst,
                                                bool overwrite, bool /*unused*/, bool /*unused*/,
                                                void* logger) {
  std::string folder = dst;
  GetParentDirectory(folder);
  CreateDirectoryAtPathEx(folder, /*logger=*/nullptr, /*setPermissions=*/false);

  const bool replace = overwrite && PathExists(src) && !files::isFolder(src);
  const CopyResult result = copyThroughDraft(src, dst, replace);
  if (result == CopyResult::NotReplaced) {
    kDiagnostics.error(logger, "Unable to delete destination file '%s'.", dst);
  } else if (result == CopyResult::NotCopied) {
    kDiagnostics.error(logger, "Error Failed to copy src file '%s' to dst file '%s'.", src, dst);
  }
  return result == CopyResult::Done;
}

bool FileUtils::utilCopySrcFolderToDstFolder(const std::string& src, const std::string& dst,
                                             bool /*unused*/) {
  return files::isFolder(src) &&
         files::runTool(platform::SystemTool::FolderCopy, {"--noqtn", src, dst});
}

}  // namespace TAVOUtils
