#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/user.h"

/// What `std::filesystem` does not know about a file or folder.
namespace platform {

struct Owner {
  UserId user = 0;
  GroupId group = 0;

  bool operator==(const Owner&) const = default;
};

struct FileAttributes {
  Owner owner;
  std::uint64_t size = 0;
  bool isSymbolicLink = false;
};

/// The attributes of whatever is at `path`: of a symbolic link its own, not its target's.
std::optional<FileAttributes> attributesOf(const std::string& path);

/// Gives a folder its mode and, where the process may give it away, its owner. A symbolic link in
/// the folder's place is an error, so that nobody can point the change at something else.
std::error_code setFolderAccess(const std::string& path, std::filesystem::perms mode,
                                const std::optional<Owner>& owner);

/// Whether the desktop's file browser leaves the item out. Linux has no such flag: file browsers
/// hide the names that are listed in the file ".hidden" beside the item.
std::error_code setHidden(const std::string& path, bool hidden);

}  // namespace platform
