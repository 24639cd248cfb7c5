#pragma once

#include <deque>
#include <string>
#include <utility>

#include "utility/native_critical_section.h"

/// Hands notification messages from the host's thread to the worker. The module owns it.
/// Any thread may call it; every addition wakes the worker.
class MessageQueue {
 public:
  explicit MessageQueue(std::string lockName) : lock(std::move(lockName)) {}

  /// Both return false, and queue nothing, when `message` is not XML.
  bool addMessageToQueue(const std::string& message) { return add(message, End::Back); }
  bool addMessageToQueueFront(const std::string& message) { return add(message, End::Front); }

  /// Takes the front message; false when there is none.
  bool getMessageFromQueue(std::string& message);

  void clearQueue();
  int getQueueSize();

 private:
  enum class End { Front, Back };

  bool add(const std::string& message, End end);

  TAVOUtils::NativeCriticalSection lock;
  std::deque<std::string> texts;  // guarded by lock
};
