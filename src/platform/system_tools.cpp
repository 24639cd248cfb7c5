#include "platform/system_tools.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/lasting.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

std::mutex replacementsLock;
std::map<SystemTool, std::string> replacements;  // guarded by replacementsLock

/// Empty when the system does not tell where the library is.
std::string pathBesideLibrary(const char* name) noexcept {
  Dl_info library{};
  if (::dladdr(&replacementsLock, &library) == 0) return "";
  std::error_code error;
  const fs::path path = fs::canonical(library.dli_fname, error);
  return error ? "" : path.parent_path() / name;
}

// Found while the library loads: the host may have named it by a relative path, and may change its
// working folder later.
Lasting<const std::string> openerPath(pathBesideLibrary("open"));

std::string usualPathOf(SystemTool tool) {
  switch (tool) {
    case SystemTool::Opener:
      return *openerPath;
    case SystemTool::FileBrowser:
      return "/usr/bin/xdg-open";
    case SystemTool::DiskImages:
      return "/usr/bin/hdiutil";
    case SystemTool::FolderCopy:
      return "/usr/bin/ditto";
  }
  return "";
}

std::string pathOf(SystemTool tool) {
  const std::lock_guard guard(replacementsLock);
  return replacements.contains(tool) ? replacements.at(tool) : usualPathOf(tool);
}

}  // namespace

std::optional<std::string> findSystemTool(SystemTool tool) {
  std::string path = pathOf(tool);
  std::error_code ignored;
  if (!fs::exists(path, ignored)) return std::nullopt;
  return path;
}

void replaceSystemTool(SystemTool tool, std::string path) {
  const std::lock_guard guard(replacementsLock);
  replacements[tool] = std::move(path);
}

void restoreSystemTools() {
  const std::lock_guard guard(replacementsLock);
  replacements.clear();
}

}  // namespace platform
