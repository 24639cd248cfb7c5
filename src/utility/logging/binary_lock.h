#pragma once

#include <optional>
#include <string>

#include "platform/semaphore_set.h"

namespace tavo {

/// The lock between all threads and processes that write one file. It is not recursive, and a
/// process that dies gives it back. Any thread may take and release it; its owner attaches and
/// detaches it while no other thread does either.
class BinaryLock {
 public:
  BinaryLock() = default;
  BinaryLock(const BinaryLock&) = delete;
  BinaryLock& operator=(const BinaryLock&) = delete;
  ~BinaryLock() { finalize(); }

  /// Attaches to the lock of an existing file, unless it is attached already. A lock that nobody
  /// has used is freed on the way, also when the one who made it died before freeing it, and when
  /// writers of earlier versions attached before it was freed. It fails, rather than free a lock
  /// that may be held, where it cannot tell whether the lock was ever freed: outside the first pid
  /// namespace, a lock that stays held looks the same whether nobody has touched it or a process
  /// that this one cannot see has. There it frees only the lock of a set that it has just made.
  bool create(const std::string& path, int projectId);
  /// Detaches. The last one to do so removes the lock from the system. A process that ends while
  /// it is attached stays counted, and the lock then stays.
  bool finalize();

  /// Takes the lock, however long that takes.
  bool wait();
  /// Takes the lock if it is free.
  bool signal();
  bool release();

  /// How many are attached, in all processes; -1 when this one is not.
  int getReferenceCount() const;

 private:
  std::optional<platform::SemaphoreSet> semaphores;  // set while attached
};

}  // namespace tavo
