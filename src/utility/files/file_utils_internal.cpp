#include "utility/files/file_utils_internal.h"

#include <filesystem>

#include "platform/process.h"

namespace fs = std::filesystem;

namespace TAVOUtils::files {

bool isFolder(const std::string& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

std::optional<std::vector<std::string>> namesInFolder(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(path, error), end; entry != end; entry.increment(error)) {
    names.push_back(entry->path().filename());
  }
  if (error) return std::nullopt;
  return names;
}

bool runTool(platform::SystemTool tool, const std::vector<std::string>& arguments,
             std::string* output) {
  const auto program = platform::findSystemTool(tool);
  return program && platform::runProgram(*program, arguments, output) == 0;
}

}  // namespace TAVOUtils::files
