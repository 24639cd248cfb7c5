#pragma once

#include "platform/c_handle.h"

/// An auto-reset event made by `EventUtils::CreateEvnt`; null stands for none.
using TAVO_Event_t = void*;

namespace TAVOUtils {

/// Auto-reset events: a signal wakes one waiter, or stays until the next wait, and two signals
/// before a wait count as one. Any thread may set an event or wait for it.
class EventUtils {
 public:
  /// The interval of a wait without a limit.
  static constexpr long long kForever = -1;

  /// The results of a wait.
  static constexpr int kSignalled = 0;
  static constexpr int kTimedOut = 1;
  static constexpr int kWaitFailed = 2;

  /// A new event that is not signalled; null on failure.
  static TAVO_Event_t CreateEvnt();
  /// 0, or -1 for a null handle.
  static int SetEvnt(TAVO_Event_t event);
  static int WaitforEvent(TAVO_Event_t event, long long milliseconds);
  /// 0, or -1 for a null handle. No thread may be waiting.
  static int DestroyEvent(TAVO_Event_t event);
};

using UniqueEvent = platform::CHandle<void, &EventUtils::DestroyEvent>;

}  // namespace TAVOUtils
