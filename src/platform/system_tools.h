#pragma once

#include <optional>
#include <string>

namespace platform {

/// The system's programs that the library runs. Each takes the same arguments on every system.
enum class SystemTool {
  Opener,       ///< `open -a PROGRAM ARG...`; on Linux our own, which lies beside the library
  FileBrowser,  ///< shows the folder that a file URL names
  DiskImages,   ///< `hdiutil`, which Linux lacks
  FolderCopy,   ///< `ditto`, which Linux lacks
};

/// The tool's path; nothing when it is missing. Any thread may call it.
std::optional<std::string> findSystemTool(SystemTool tool);

/// For tests: from now on `tool` is looked for at `path`.
void replaceSystemTool(SystemTool tool, std::string path);

/// For tests: undoes every replacement.
void restoreSystemTools();

}  // namespace platform
