#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_tools.h"
#include "utility/logging/diagnostics.h"

/// What the source files of `FileUtils` share. Nobody else includes this.
namespace TAVOUtils::files {

constexpr Diagnostics kDiagnostics("FileUtils");

/// The longest path that a lookup gives; with its terminator it fills 1024 bytes.
constexpr std::size_t kMaxPathLength = 1023;

/// A symbolic link counts by its target.
bool isFolder(const std::string& path);

/// The names of a folder's entries; nothing when it cannot be listed to its end.
std::optional<std::vector<std::string>> namesInFolder(const std::string& path);

/// Whether the tool is there and ends with status 0. With `output`, what it prints goes there.
bool runTool(platform::SystemTool tool, const std::vector<std::string>& arguments,
             std::string* output = nullptr);

}  // namespace TAVOUtils::files
