#pragma once

#include <string>
#include <string_view>

/// Paths as text. Nothing here looks at the disk, and a "/" at the end of a path is ignored.
namespace platform {

/// "/a/b/" gives "b", and the root gives itself. Unlike `basename`, an empty path stays empty.
std::string lastComponent(std::string_view path);

/// "/a/b/" gives "/a", and the root gives itself. Unlike `dirname`, a bare name gives "".
std::string withoutLastComponent(std::string_view path);

/// The two joined by one "/". An empty path gives the component alone.
std::string withComponent(std::string_view path, std::string_view component);

/// Without empty components, "." and a "/" at the end, and with the home folder for a leading "~".
/// An absolute path loses its ".." too.
std::string standardizedPath(std::string_view path);

/// Whether `path` is `folder` or something below it. Both must be in their standard form.
bool liesWithin(std::string_view path, std::string_view folder);

}  // namespace platform
