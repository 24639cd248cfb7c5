#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

/// The memory into which one response is read ahead.
struct Ring {
  /// A reader that pauses between its reads gets at most this much from each.
  static constexpr std::size_t kCapacity = std::size_t{4} << 20;

  std::array<char, kCapacity> bytes;
  std::unique_ptr<Ring> next;  // while it lies in the pool
};

/// Passes rings from one response to the next, because touching fresh memory for each costs about
/// as much as the transfer. A client and its responses share it. Any thread may call it.
class RingPool {
 public:
  std::unique_ptr<Ring> take() {
    const std::lock_guard guard(lock);
    if (!spare) return std::make_unique_for_overwrite<Ring>();
    auto ring = std::move(spare);
    spare = std::move(ring->next);
    return ring;
  }

  void giveBack(std::unique_ptr<Ring> ring) {
    const std::lock_guard guard(lock);
    ring->next = std::move(spare);
    spare = std::move(ring);
  }

 private:
  std::mutex lock;
  std::unique_ptr<Ring> spare;  // guarded by lock
};

}  // namespace platform
