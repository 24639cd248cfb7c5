#pragma once

#include <optional>
#include <string>

/// A bundle is a folder that holds a program in "Contents/MacOS", described by
/// "Contents/Info.plist".
namespace platform {

/// The executable that the bundle's description names, or else the one named like the bundle.
/// Nothing when there is no such file.
std::optional<std::string> findBundleExecutable(const std::string& bundle);

/// The bundle whose program `executable` is, to judge by its path.
std::optional<std::string> bundleAround(const std::string& executable);

}  // namespace platform
