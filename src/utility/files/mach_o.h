#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Finds the "CFBundleVersion" of the property list that a Mach-O library embeds. `file` is the
/// whole file, and may hold anything.
namespace TAVOUtils::machO {

/// Whether the file holds several architectures.
bool isUniversal(std::string_view file);

/// The version of a 32-bit file of one architecture.
std::optional<std::string> versionOfThinFile(std::string_view file);

/// The version of the first architecture, which must be a 64-bit one. It reports each load command
/// that it passes to `logger`, a `tavo::Logger` or null.
std::optional<std::string> versionOfUniversalFile(std::string_view file, void* logger = nullptr);

}  // namespace TAVOUtils::machO
