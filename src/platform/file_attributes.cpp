#include "platform/file_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "platform/descriptor.h"
#include "platform/error_numbers.h"
#include "platform/file.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr const char* kHiddenNamesFile = ".hidden";

std::string withoutLine(const std::string& text, const std::string& unwanted) {
  std::string kept;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line != unwanted) kept += line + '\n';
  }
  return kept;
}

}  // namespace

std::optional<FileAttributes> attributesOf(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  return FileAttributes{.owner = {.user = status.st_uid, .group = status.st_gid},
                        .size = static_cast<std::uint64_t>(status.st_size),
                        .isSymbolicLink = S_ISLNK(status.st_mode)};
}

std::error_code setFolderAccess(const std::string& path, fs::perms mode,
                                const std::optional<Owner>& owner) {
  const Descriptor folder(retryIfInterrupted(
      [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
  if (!folder || ::fchmod(folder.get(), static_cast<mode_t>(mode)) != 0) return lastError();
  if (owner && ::fchown(folder.get(), owner->user, owner->group) != 0) {
    // Whoever may not give the folder away may still be a member of the group.
    std::ignore = ::fchown(folder.get(), effectiveUserId(), owner->group);
  }
  return {};
}

std::error_code setHidden(const std::string& path, bool hidden) {
  std::error_code error;
  const fs::path item = fs::canonical(path, error);
  if (error) return error;
  const std::string name = item.filename();
  if (name.empty() || name.find('\n') != std::string::npos) {
    return std::make_error_code(std::errc::invalid_argument);
  }

  const fs::path list = item.parent_path() / kHiddenNamesFile;
  std::string names;
  error = readFile(list, names);
  if (error && error != std::errc::no_such_file_or_directory) return error;

  names = withoutLine(names, name) + (hidden ? name + '\n' : "");
  if (!names.empty()) return writeFileAtomically(list, names);
  fs::remove(list, error);
  return error;
}

}  // namespace platform
