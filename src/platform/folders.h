#pragma once

#include <optional>
#include <string>

namespace platform {

enum class StandardFolder {
  // The machine's.
  Applications,
  ApplicationSupport,
  Preferences,
  SharedData,
  Utilities,
  // The effective user's.
  UserApplicationSupport,
  UserDocuments,
};

/// Where the folder is, in the layout of macOS. A user's folder is created when it is missing, and
/// the lookup fails when it cannot be. A machine's folder is only named, and always found.
std::optional<std::string> findStandardFolder(StandardFolder folder);

/// "Library/Logs" in `home`. Both folders are created, for their owner alone, when they are
/// missing.
std::optional<std::string> findLogsFolder(const std::string& home);

/// The executable file of the running program; empty when the system does not tell.
std::string executablePath();

}  // namespace platform
