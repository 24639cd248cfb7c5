#pragma once

namespace platform {

/// One call of the library into its host (a callback), in progress on the calling thread for as
/// long as the object lives. Calls nest, and each ends however its scope ends, by an exception too.
/// The host may call the library back from inside one; what would wait for the library's threads,
/// or change or delete what the call in progress uses, must not run then. A thread counts and asks
/// about itself only, so any thread may use it, without a lock.
class HostCall {
 public:
  [[nodiscard]] HostCall() noexcept;
  ~HostCall();
  HostCall(const HostCall&) = delete;
  HostCall& operator=(const HostCall&) = delete;

  /// Whether the calling thread is inside at least one.
  static bool isInProgress() noexcept;
};

}  // namespace platform
