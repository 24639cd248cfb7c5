#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "utility/logging/log_header.h"
#include "utility/logging/log_level.h"

namespace tavo {

/// Receives the records of one identifier from the `LoggingCore` and decides what is written where.
///
/// Its creator sets the file and then the level, registers it, and deletes it after unregistering
/// it. While it is registered, any thread may hand it records.
class LogTargetBase {
 public:
  explicit LogTargetBase(const char* identifier = nullptr);
  LogTargetBase(const LogTargetBase&) = delete;
  LogTargetBase& operator=(const LogTargetBase&) = delete;
  virtual ~LogTargetBase() = default;

  /// Opens `stream` anew, for appending to the log file.
  virtual bool SetStreamHandle(platform::File& stream) = 0;
  /// False refuses the registration.
  virtual bool onRegisterTarget() = 0;
  virtual bool onUnregisterTarget() = 0;
  /// Any text may be null. Without `arguments` the format is the message itself. `timeMs` counts
  /// from the epoch, and 0 stands for now. `takeLock` is false when the caller holds the lock.
  virtual bool writeLog(Log_Level level, const char* sessionId, const char* domain,
                        const char* subDomain, const char* component, const char* tagA,
                        const char* tagB, const char* format, std::va_list* arguments,
                        std::uint64_t timeMs, bool takeLock) = 0;
  /// A null `header` stands for the target's own.
  virtual void logHeader(Log_Level level, const char* sessionId, const char* domain,
                         const char* subDomain, const char* component, const stLogHeader* header,
                         bool takeLock) = 0;

  /// Resets everything but the identifier and the stream.
  void setDefaultValues();

  bool setIdentifier(const char* text);
  const std::string& getIdentifier() const { return identifier; }

  /// Records below the level are dropped. A marker file in the console user's Logs folder lowers
  /// it: "KWT.trace" or "KWT.debug" for the log "KWT.log", "qel.trace" or "qel.debug" for all.
  void setLogLevel(Log_Level level);
  Log_Level getLogLevel() const { return logLevel; }

  /// Chooses the log file and creates it. Without a name, the current one stays. A folder that is
  /// given must exist; the default one is created. After a failure the target refuses registration.
  bool setLogFile(const char* fileName, const char* folder);

  /// How many of the core's lists hold the target.
  void incrementRefCount() { ++refCount; }
  void decrementRefCount() { --refCount; }
  int getRefCount() const { return refCount; }

 protected:
  std::string separator;    ///< between the fields of a line
  std::string logFileName;  ///< without its folder
  std::string logFilePath;  ///< empty until a file is chosen
  platform::File fileStream;
  bool enabled = true;
  bool opened = false;  ///< while registered

 private:
  bool chooseLogFile(const std::string& name, std::string folder);

  std::string identifier;
  std::atomic<Log_Level> logLevel = Log_Level::Info;
  std::atomic<int> refCount = 0;
};

}  // namespace tavo
