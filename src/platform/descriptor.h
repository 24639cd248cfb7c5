#pragma once

#include <cerrno>
#include <system_error>
#include <utility>

namespace platform {

/// Owns a file descriptor, or none.
class Descriptor {
 public:
  Descriptor() = default;
  /// Takes over what a system call returned; a negative number is none.
  explicit Descriptor(int number) : number(number) {}
  Descriptor(Descriptor&& other) noexcept : number(std::exchange(other.number, kNone)) {}
  Descriptor& operator=(Descriptor other) noexcept {
    std::swap(number, other.number);
    return *this;
  }
  ~Descriptor() { close(); }

  explicit operator bool() const { return number >= 0; }
  int get() const { return number; }

  std::error_code close();

 private:
  static constexpr int kNone = -1;

  int number = kNone;
};

/// Makes a system call, again whenever one of the host's signals interrupts it.
auto retryIfInterrupted(auto systemCall) {
  auto result = systemCall();
  while (result == -1 && errno == EINTR) result = systemCall();
  return result;
}

}  // namespace platform
