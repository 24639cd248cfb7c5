#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/lasting.h"
#include "utility/logging/log_header.h"
#include "utility/logging/log_level.h"
#include "utility/logging/log_target_base.h"

namespace tavo {

/// Hands each record to the targets that are registered under its identifier, in the order of
/// their registration. There is one for the whole process, and it owns no target. Any thread may
/// call it.
class LoggingCore {
 public:
  static LoggingCore* getInstance();

  /// The target is asked each time, but listed once.
  bool registerTarget(LogTargetBase* target);
  /// Once it returns, no record is on its way to the target. An unknown identifier is a success.
  bool unregisterTarget(LogTargetBase* target);

  void log(const char* targetIdentifier, Log_Level level, const char* sessionId, const char* domain,
           const char* subDomain, const char* component, const char* tagA, const char* tagB,
           const char* format, std::va_list arguments, std::uint64_t timeMs);
  /// The message is written as it stands.
  void log(const char* targetIdentifier, Log_Level level, const char* sessionId, const char* domain,
           const char* subDomain, const char* component, const char* tagA, const char* tagB,
           const char* message, std::uint64_t timeMs);
  void logHeader(const char* targetIdentifier, Log_Level level, const char* sessionId,
                 const char* domain, const char* subDomain, const char* component,
                 const stLogHeader* header);

  /// The process's id.
  static std::string generateSessionId();

 private:
  friend class platform::Lasting<LoggingCore>;

  LoggingCore() = default;

  void forEachTarget(const char* identifier, auto action);

  std::shared_mutex lock;
  std::map<std::string, std::vector<LogTargetBase*>, std::less<>> targets;  // guarded by lock
};

}  // namespace tavo
