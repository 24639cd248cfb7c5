#include "platform/bundle.h"

#include <filesystem>

#include "platform/path_text.h"
#include "platform/property_list.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr const char* kDescription = "Contents/Info.plist";
constexpr const char* kProgramFolder = "Contents/MacOS";

}  // namespace

std::optional<std::string> findBundleExecutable(const std::string& bundle) {
  if (bundle.empty()) return std::nullopt;
  const fs::path folder = bundle;
  const auto named = PropertyList::load(folder / kDescription)["CFBundleExecutable"].text();
  const fs::path name = named.value_or(fs::path(lastComponent(bundle)).stem());

  // A name with folders in it could lead out of the bundle.
  const fs::path executable = folder / kProgramFolder / name.filename();
  std::error_code ignored;
  if (!fs::is_regular_file(executable, ignored)) return std::nullopt;
  return executable;
}

std::optional<std::string> bundleAround(const std::string& executable) {
  const fs::path folder = standardizedPath(withoutLastComponent(executable));
  const fs::path bundle = folder.parent_path().parent_path();
  if (folder != bundle / kProgramFolder) return std::nullopt;
  return bundle;
}

}  // namespace platform
