#pragma once

#include <string>

namespace platform {

/// A new random (version 4) UUID as 36 characters in upper case.
std::string newUuid();

}  // namespace platform
