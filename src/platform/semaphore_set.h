#pragma once

#include <initializer_list>
#include <optional>
#include <string>

namespace platform {

/// Names a System V semaphore set, which the processes of all users share. It owns nothing: a set
/// lasts until somebody removes it. Any thread may call it.
class SemaphoreSet {
 public:
  /// Adds `amount` to one semaphore, which cannot go below 0 or above `kMaxValue`. An amount of 0
  /// demands that the semaphore is 0.
  struct Step {
    int semaphore = 0;
    int amount = 0;
    bool undoneAtExit = false;  ///< by the system, however the process ends
  };

  static constexpr int kMaxValue = 32767;

  /// The set that belongs to an existing file and a project. One that is missing is created with
  /// `size` semaphores, all 0, and `created` says so.
  static std::optional<SemaphoreSet> open(const std::string& path, int projectId, int size,
                                          bool& created);

  /// Takes all the steps at once, and waits until that is possible.
  bool apply(std::initializer_list<Step> steps) const;
  /// Takes all the steps now, or none.
  bool tryApply(std::initializer_list<Step> steps) const;

  std::optional<int> valueOf(int semaphore) const;

  /// Whether no step has been taken on the semaphore, and no value given to it, since the set was
  /// created; nothing when the system cannot tell. It keeps the process of the last one for each
  /// semaphore, but shows it only to processes that can see it: those of its own pid namespace and
  /// of the namespaces above. Only those of the first namespace see every process.
  std::optional<bool> untouched(int semaphore) const;

  /// Every wait for the set ends, and whatever is asked of it afterwards fails.
  bool remove() const;

  /// Whether both name one set. A set made after another was removed is a different one, also
  /// for the same file.
  bool operator==(const SemaphoreSet&) const = default;

 private:
  explicit SemaphoreSet(int id) : id(id) {}

  int id;
};

}  // namespace platform
