#pragma once

#include <chrono>
#include <thread>

namespace support {

/// Waits for another thread or process to make `condition` true. The limit is in real time and
/// generous: only a failing test reaches it.
[[nodiscard]] bool eventually(auto condition) {
  using namespace std::chrono_literals;
  const auto limit = std::chrono::steady_clock::now() + 60s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

}  // namespace support
