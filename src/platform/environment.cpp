#include "platform/environment.h"

#include <cstdlib>

namespace platform {

std::string environmentVariable(const char* name) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the library never changes the environment.
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace platform
