#pragma once

#include <cstdarg>
#include <string>

#include "utility/logging/abstract_logger.h"
#include "utility/logging/log_header.h"
#include "utility/logging/logging_core.h"

namespace tavo {

/// Sends records, with the fields that describe their origin, to the targets of one identifier.
/// Without such a target they are lost. Its owner sets the fields first; then any thread may log.
class Logger : public AbstractLogger {
 public:
  /// A null text leaves its field empty.
  explicit Logger(const char* targetIdentifier);
  Logger(const char* targetIdentifier, const char* sessionId, const char* domain,
         const char* subDomain, const char* component);

  /// A null text is refused.
  bool setTargetIdentifier(const char* text);
  bool setSessionId(const char* text);
  bool setDomain(const char* text);
  bool setSubDomain(const char* text);
  bool setComponent(const char* text);

  const std::string& getTargetIdentifier() const { return targetIdentifier; }
  const std::string& getSessionId() const { return sessionId; }
  const std::string& getDomain() const { return domain; }
  const std::string& getSubDomain() const { return subDomain; }
  const std::string& getComponent() const { return component; }

  /// These pass through `logit`. A null tag is an empty one; a null format logs nothing.
  void trace(const char* format, ...) override;
  void debug(const char* format, ...) override;
  void info(const char* format, ...) override;
  void warn(const char* tag, const char* format, ...) override;
  void error(const char* tag, const char* format, ...) override;
  void fatal(const char* tag, const char* format, ...) override;
  void log(Log_Level level, const char* tagA, const char* tagB, const char* format, ...) override;

  void logit(Log_Level level, const char* tagA, const char* tagB, const char* format,
             std::va_list arguments) override;

  /// These name the record's component themselves. Any null text logs nothing.
  virtual void logTrace(const char* component, const char* format, ...);
  virtual void logDebug(const char* component, const char* format, ...);
  virtual void logInfo(const char* component, const char* format, ...);
  virtual void logWarn(const char* component, const char* tag, const char* format, ...);
  virtual void logError(const char* component, const char* tag, const char* format, ...);
  virtual void logFatal(const char* component, const char* tag, const char* format, ...);

  void _sendToRegisteredTarget(Log_Level level, const char* tagA, const char* tagB,
                               const char* component, const char* format, std::va_list arguments);

  /// A null `header` stands for each target's own.
  void logHeader(const stLogHeader* header);

 private:
  void logAsOwnComponent(Log_Level level, const char* tagA, const char* tagB, const char* format,
                         std::va_list arguments);
  void logAsComponent(Log_Level level, const char* component, const char* tag, const char* format,
                      std::va_list arguments);

  LoggingCore* core = LoggingCore::getInstance();
  std::string sessionId;
  std::string domain;
  std::string subDomain;
  std::string component;
  std::string targetIdentifier;
};

}  // namespace tavo
