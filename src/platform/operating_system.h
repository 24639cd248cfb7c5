#pragma once

#include <optional>
#include <string>

namespace platform {

struct SystemDescription {
  std::string release;  ///< begins with the dotted version: "6.1.0-18-amd64"
  std::string machine;  ///< "x86_64"
};

std::optional<SystemDescription> describeSystem();

int currentProcessId();

/// The number by which the kernel knows the calling thread.
int currentThreadId();

}  // namespace platform
