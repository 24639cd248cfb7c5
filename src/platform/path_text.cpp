/*
 * Works on paths as plain text. Most functions first cut the slashes at the end, so that the last
 * "/" left is the one before the last component; `standardizedPath` instead rebuilds the path
 * component by component.
 */
#include "platform/path_text.h"

#include <filesystem>

#include "platform/user.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

/// The root keeps its one.
std::string_view withoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  return path;
}

std::string withHomeExpanded(std::string_view path) {
  // "~name/a" does not count, and stays as it is.
  const bool startsAtHome = path == "~" || path.starts_with("~/");
  const std::string home = startsAtHome ? homeFolder() : "";
  return home.empty() ? std::string(path) : home + std::string(path.substr(1));
}

}  // namespace

std::string lastComponent(std::string_view path) {
  path = withoutTrailingSlashes(path);
  // Without a slash, `rfind` gives `npos`, and adding 1 wraps to 0: the whole name is taken.
  return std::string(path == "/" ? path : path.substr(path.rfind('/') + 1));
}

std::string withoutLastComponent(std::string_view path) {
  path = withoutTrailingSlashes(path);
  // "/a/b" is cut to "/a/" and then to "/a"; "/a" is cut to "/", which stays.
  return std::string(withoutTrailingSlashes(path.substr(0, path.rfind('/') + 1)));
}

std::string withComponent(std::string_view path, std::string_view component) {
  if (path.empty()) return std::string(withoutTrailingSlashes(component));
  // `/` would drop the left path if the right one were absolute, hence `relative_path`.
  const fs::path joined = withoutTrailingSlashes(path) / fs::path(component).relative_path();
  return std::string(withoutTrailingSlashes(joined.native()));
}

std::string standardizedPath(std::string_view path) {
  const std::string expanded = withHomeExpanded(path);
  fs::path result = expanded.starts_with('/') ? "/" : "";
  for (const auto& component : fs::path(expanded).relative_path()) {
    if (component == ".." && result.is_absolute()) {
      // The parent of the root is the root, so "/../a" gives "/a".
      result = result.parent_path();
    } else if (!component.empty() && component != ".") {
      result /= component;
    }
  }
  return result.empty() && !path.empty() ? "." : result;
}

bool liesWithin(std::string_view path, std::string_view folder) {
  folder = withoutTrailingSlashes(folder);
  if (!path.starts_with(folder)) return false;
  // The match must end at a component: "/ab" is not within "/a".
  return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

}  // namespace platform
