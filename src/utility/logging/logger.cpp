#include "utility/logging/logger.h"

#include "utility/logging/nullable_text.h"

namespace tavo {

Logger::Logger(const char* targetIdentifier) : targetIdentifier(orEmpty(targetIdentifier)) {}

Logger::Logger(const char* targetIdentifier, const char* sessionId, const char* domain,
               const char* subDomain, const char* component)
    : sessionId(orEmpty(sessionId)),
      domain(orEmpty(domain)),
      subDomain(orEmpty(subDomain)),
      component(orEmpty(component)),
      targetIdentifier(orEmpty(targetIdentifier)) {}

bool Logger::setTargetIdentifier(const char* text) {
  return assignUnlessNull(targetIdentifier, text);
}

bool Logger::setSessionId(const char* text) {
  return assignUnlessNull(sessionId, text);
}

bool Logger::setDomain(const char* text) {
  return assignUnlessNull(domain, text);
}

bool Logger::setSubDomain(const char* text) {
  return assignUnlessNull(subDomain, text);
}

bool Logger::setComponent(const char* text) {
  return assignUnlessNull(component, text);
}

void Logger::trace(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  logAsOwnComponent(Log_Level::Trace, "", "", format, arguments);
  va_end(arguments);
}

void Logger::debug(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  logAsOwnComponent(Log_Level::Debug, "", "", format, arguments);
  va_end(arguments);
}

void Logger::info(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  logAsOwnComponent(Log_Level::Info, "", "", format, arguments);
  va_end(arguments);
}

void Logger::warn(const char* tag, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  logAsOwnComponent(Log_Level::Warn, tag, "", format, arguments);
  va_end(arguments);
}

void Logger::error(const char* tag, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  logAsOwnComponent(Log_Level::Error, tag, "", format, arguments);
  va_end(arguments);
}

void Logger::fatal(const char* tag, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  logAsOwnComponent(Log_Level::Fatal, tag, "", format, arguments);
  va_end(arguments);
}

void Logger::log(Log_Level level, const char* tagA, const char* tagB, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  logAsOwnComponent(level, tagA, tagB, format, arguments);
  va_end(arguments);
}

void Logger::logit(Log_Level level, const char* tagA, const char* tagB, const char* format,
                   std::va_list arguments) {
  _sendToRegisteredTarget(level, tagA, tagB, component.c_str(), format, arguments);
}

void Logger::logTrace(const char* component, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  logAsComponent(Log_Level::Trace, component, "", format, arguments);
  va_end(arguments);
}

void Logger::logDebug(const char* component, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  logAsComponent(Log_Level::Debug, component, "", format, arguments);
  va_end(arguments);
}

void Logger::logInfo(const char* component, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  logAsComponent(Log_Level::Info, component, "", format, arguments);
  va_end(arguments);
}

void Logger::logWarn(const char* component, const char* tag, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  logAsComponent(Log_Level::Warn, component, tag, format, arguments);
  va_end(arguments);
}

void Logger::logError(const char* component, const char* tag, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  logAsComponent(Log_Level::Error, component, tag, format, arguments);
  va_end(arguments);
}

void Logger::logFatal(const char* component, const char* tag, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  logAsComponent(Log_Level::Fatal, component, tag, format, arguments);
  va_end(arguments);
}

void Logger::_sendToRegisteredTarget(Log_Level level, const char* tagA, const char* tagB,
                                     const char* component, const char* format,
                                     std::va_list arguments) {
  core->log(targetIdentifier.c_str(), level, sessionId.c_str(), domain.c_str(), subDomain.c_str(),
            component, tagA, tagB, format, arguments, /*timeMs=*/0);
}

void Logger::logHeader(const stLogHeader* header) {
  core->logHeader(targetIdentifier.c_str(), Log_Level::Info, sessionId.c_str(), domain.c_str(),
                  subDomain.c_str(), component.c_str(), header);
}

void Logger::logAsOwnComponent(Log_Level level, const char* tagA, const char* tagB,
                               const char* format, std::va_list arguments) {
  if (format) logit(level, orEmpty(tagA), orEmpty(tagB), format, arguments);
}

void Logger::logAsComponent(Log_Level level, const char* component, const char* tag,
                            const char* format, std::va_list arguments) {
  if (!component || !tag || !format) return;
  _sendToRegisteredTarget(level, tag, "", component, format, arguments);
}

}  // namespace tavo
