#pragma once

#include <pthread.h>

namespace platform {

/// The system's recursive mutex, for an owner that sets it up and takes it down by hand and must
/// know when the system refuses. Between `create` and `destroy` any thread may call it.
class RecursiveMutex {
 public:
  [[nodiscard]] bool create();
  [[nodiscard]] bool lock();
  [[nodiscard]] bool unlock();
  [[nodiscard]] bool destroy();
  /// Follows `destroy`. 0, or the system's error number.
  int destroyAttributes();

 private:
  pthread_mutex_t mutex{};
  pthread_mutexattr_t attributes{};
};

}  // namespace platform
