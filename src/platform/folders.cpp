#include "platform/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <initializer_list>

#include "platform/user.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

/// The folder that `names` lead to from `home`, with every missing one on the way created.
std::optional<std::string> makePrivateFolders(const std::string& home,
                                              std::initializer_list<const char*> names) {
  if (home.empty()) return std::nullopt;
  fs::path folder = home;
  for (const char* name : names) {
    folder /= name;
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) return std::nullopt;
  }
  std::error_code ignored;
  if (!fs::is_directory(folder, ignored)) return std::nullopt;
  return folder;
}

}  // namespace

std::optional<std::string> findStandardFolder(StandardFolder folder) {
  switch (folder) {
    case StandardFolder::Applications:
      return "/Applications";
    case StandardFolder::ApplicationSupport:
      return "/Library/Application Support";
    case StandardFolder::Preferences:
      return "/Library/Preferences";
    case StandardFolder::SharedData:
      return "/Users/Shared";
    case StandardFolder::Utilities:
      return "/Applications/Utilities";
    case StandardFolder::UserApplicationSupport:
      return makePrivateFolders(homeFolder(), {"Library", "Application Support"});
    case StandardFolder::UserDocuments:
      return makePrivateFolders(homeFolder(), {"Documents"});
  }
  return std::nullopt;
}

std::optional<std::string> findLogsFolder(const std::string& home) {
  return makePrivateFolders(home, {"Library", "Logs"});
}

std::string executablePath() {
  std::error_code ignored;
  return fs::read_symlink("/proc/self/exe", ignored);
}

}  // namespace platform
