#pragma once

#include <pthread.h>

#include <system_error>

namespace platform {

/// The system's plain mutex, for a caller that must see every failure, which `std::mutex` hides.
/// It must stay where it is from `init` to `destroy`.
class NativeMutex {
 public:
  [[nodiscard]] std::error_code init() { return asError(::pthread_mutex_init(&mutex, nullptr)); }
  [[nodiscard]] std::error_code lock() { return asError(::pthread_mutex_lock(&mutex)); }
  [[nodiscard]] std::error_code unlock() { return asError(::pthread_mutex_unlock(&mutex)); }
  [[nodiscard]] std::error_code destroy() { return asError(::pthread_mutex_destroy(&mutex)); }

 private:
  static std::error_code asError(int result) { return {result, std::generic_category()}; }

  pthread_mutex_t mutex{};
};

}  // namespace platform
