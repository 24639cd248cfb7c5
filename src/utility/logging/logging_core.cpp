#include "utility/logging/logging_core.h"

#include <algorithm>
#include <mutex>
#include <string_view>

#include "platform/operating_system.h"
#include "utility/logging/log_file_helpers.h"

namespace tavo {

LoggingCore* LoggingCore::getInstance() {
  static platform::Lasting<LoggingCore> instance;
  return &*instance;
}

bool LoggingCore::registerTarget(LogTargetBase* target) {
  if (!target || !target->onRegisterTarget()) return false;
  const std::lock_guard guard(lock);
  auto& list = targets[target->getIdentifier()];
  if (std::ranges::find(list, target) == list.end()) {
    list.push_back(target);
    target->incrementRefCount();
  }
  return true;
}

bool LoggingCore::unregisterTarget(LogTargetBase* target) {
  if (!target) return false;
  {
    const std::lock_guard guard(lock);
    const auto entry = targets.find(target->getIdentifier());
    if (entry == targets.end()) return true;
    if (std::erase(entry->second, target) == 0) return false;
    if (entry->second.empty()) targets.erase(entry);
  }
  target->decrementRefCount();
  return target->getRefCount() != 0 || target->onUnregisterTarget();
}

void LoggingCore::forEachTarget(const char* identifier, auto action) {
  if (!identifier) return;
  const std::shared_lock guard(lock);
  const auto entry = targets.find(std::string_view(identifier));
  if (entry == targets.end()) return;
  for (LogTargetBase* target : entry->second) action(*target);
}

void LoggingCore::log(const char* targetIdentifier, Log_Level level, const char* sessionId,
                      const char* domain, const char* subDomain, const char* component,
                      const char* tagA, const char* tagB, const char* format,
                      std::va_list arguments, std::uint64_t timeMs) {
  forEachTarget(targetIdentifier, [&](LogTargetBase& target) {
    // Formatting uses the arguments up.
    std::va_list copy;
    va_copy(copy, arguments);
    target.writeLog(level, sessionId, domain, subDomain, component, tagA, tagB, format, &copy,
                    timeMs, /*takeLock=*/true);
    va_end(copy);
  });
}

void LoggingCore::log(const char* targetIdentifier, Log_Level level, const char* sessionId,
                      const char* domain, const char* subDomain, const char* component,
                      const char* tagA, const char* tagB, const char* message,
                      std::uint64_t timeMs) {
  forEachTarget(targetIdentifier, [&](LogTargetBase& target) {
    target.writeLog(level, sessionId, domain, subDomain, component, tagA, tagB, message,
                    /*arguments=*/nullptr, timeMs, /*takeLock=*/true);
  });
}

void LoggingCore::logHeader(const char* targetIdentifier, Log_Level level, const char* sessionId,
                            const char* domain, const char* subDomain, const char* component,
                            const stLogHeader* header) {
  forEachTarget(targetIdentifier, [&](LogTargetBase& target) {
    target.logHeader(level, sessionId, domain, subDomain, component, header, /*takeLock=*/true);
  });
}

std::string LoggingCore::generateSessionId() {
  return getStringFromInt(platform::currentProcessId());
}

}  // namespace tavo
