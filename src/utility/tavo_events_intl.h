#pragma once

#include <condition_variable>
#include <optional>

#include "platform/native_mutex.h"

namespace TAVOUtils {

/// The auto-reset event behind a `TAVO_Event_t`, which owns it. Between `CreateEvntIntl` and
/// `CloseHandleIntl` any thread may call it.
class TAVOEventsIntl {
 public:
  /// 0, or the system's error number.
  int CreateEvntIntl();
  void CloseHandleIntl();

  void ResetEvntIntl();
  void SetEvntIntl();
  /// Takes and returns what `EventUtils::WaitforEvent` does.
  int WaitforEvntIntl(long long milliseconds);

 private:
  platform::NativeMutex mutex;
  std::optional<std::condition_variable_any> condition;
  bool notSignalled = false;  // guarded by mutex
};

}  // namespace TAVOUtils
