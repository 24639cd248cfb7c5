#include "platform/descriptor.h"

#include <unistd.h>

#include "platform/error_numbers.h"

namespace platform {

std::error_code Descriptor::close() {
  if (!*this) return {};
  return ::close(std::exchange(number, kNone)) == 0 ? std::error_code() : lastError();
}

}  // namespace platform
