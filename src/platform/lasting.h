#pragma once

#include <atomic>
#include <utility>

namespace platform {

/// Set from `initialize` to `finalize`: the time in which the library may have threads.
inline std::atomic<bool> libraryIsRunning = false;

/// Holds a static object that the library's threads use. It is destroyed like any other, except
/// when the host exits without `finalize`: the threads then run to the last, and it stays for them.
template <class T>
class Lasting {
 public:
  template <class... Args>
  explicit Lasting(Args&&... args) : value(std::forward<Args>(args)...) {}
  Lasting(const Lasting&) = delete;
  Lasting& operator=(const Lasting&) = delete;
  ~Lasting() {
    if (!libraryIsRunning) value.~T();
  }

  T& operator*() { return value; }
  T* operator->() { return &value; }

 private:
  union {
    T value;
  };
};

}  // namespace platform
