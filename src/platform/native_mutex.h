#pragma once

#include <pthread.h>

#include <system_error>

namespace platform {

/// The system's mutex, for an owner that must see every failure, which `std::mutex` hides.
/// Between `init` and `destroy` it stays where it is, and any thread may call it.
class NativeMutex {
 public:
  enum class Kind { Plain, Recursive };

  [[nodiscard]] std::error_code init(Kind kind = Kind::Plain);
  std::error_code lock();
  std::error_code unlock();
  std::error_code destroy();

 private:
  pthread_mutex_t mutex{};
};

}  // namespace platform
