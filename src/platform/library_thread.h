#pragma once

namespace platform {

/// Tells the threads that the library starts from those of the host. A call of the host that waits
/// for the library's threads must not run on one of them: it would wait for itself. A thread marks
/// and asks about itself only, so any thread may call it, without a lock.
class LibraryThread {
 public:
  /// The calling thread counts as one of the library's until it ends. Each of them does this first.
  static void markCalling() noexcept;
  static bool isCalling() noexcept;
};

}  // namespace platform
