#pragma once

#include <utility>

namespace TAVOUtils {

/// Runs an action when its scope ends, however it ends.
template <class Action>
class ScopeExit {
 public:
  [[nodiscard]] explicit ScopeExit(Action action) : action(std::move(action)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() { action(); }

 private:
  Action action;
};

}  // namespace TAVOUtils
