#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace TAVOUtils {

/// A lock between the threads of this process. A named one is recursive, an unnamed one is not.
/// The name is only a label: two locks of one name do not exclude each other.
class NativeCriticalSection {
 public:
  explicit NativeCriticalSection(std::string name = "") : name(std::move(name)) {}

  void enter() { name.empty() ? mutex.lock() : recursiveLock.lock(); }
  /// Enters only when that needs no waiting.
  bool tryEnter() { return name.empty() ? mutex.try_lock() : recursiveLock.try_lock(); }
  void leave() { name.empty() ? mutex.unlock() : recursiveLock.unlock(); }

 private:
  const std::string name;
  std::recursive_mutex recursiveLock;
  std::mutex mutex;
};

/// Holds a lock for its scope.
class AutoAcquireCriticalSection {
 public:
  [[nodiscard]] explicit AutoAcquireCriticalSection(NativeCriticalSection& criticalSection)
      : criticalSection(criticalSection) {
    criticalSection.enter();
  }
  AutoAcquireCriticalSection(const AutoAcquireCriticalSection&) = delete;
  AutoAcquireCriticalSection& operator=(const AutoAcquireCriticalSection&) = delete;
  ~AutoAcquireCriticalSection() { criticalSection.leave(); }

 private:
  NativeCriticalSection& criticalSection;
};

}  // namespace TAVOUtils
