#pragma once

#include <atomic>

#include "platform/host_call.h"
#include "utility/logging/abstract_logger.h"
#include "utility/logging/log_level.h"
#include "utility/logging/printf_format.h"

namespace TAVOUtils {

/// The host's printf-style log callback.
using LogFunction = void (*)(int level, const char* module, const char* component, const char* tagA,
                             const char* tagB, const char* format, ...);

/// The two sinks that `SetLogger` installs.
extern std::atomic<void*> tavoUtilsLogMessageFnPtr;
extern std::atomic<void*> tavoUtilsLogger;

/// Installs a `LogFunction` and a fallback `tavo::Logger` for the whole process. Either may be
/// null; neither is owned, and both must stay valid while the library may report.
bool SetLogger(void* logFunction, void* logger);

/// The route by which one component of the utility library reports. A record goes to the first of
/// these that is not null: the `tavo::Logger` that the caller handed in, the host's log callback,
/// the fallback logger. Any thread may call it.
class Diagnostics {
 public:
  explicit constexpr Diagnostics(const char* component) : component(component) {}

  template <class... Args>
  void debug(void* logger, tavo::PrintfFormat<Args...> format, const Args&... args) const {
    report(logger, tavo::Log_Level::Debug, format.c_str(), tavo::printfArgument(args)...);
  }

  template <class... Args>
  void info(void* logger, tavo::PrintfFormat<Args...> format, const Args&... args) const {
    report(logger, tavo::Log_Level::Info, format.c_str(), tavo::printfArgument(args)...);
  }

  template <class... Args>
  void warn(void* logger, tavo::PrintfFormat<Args...> format, const Args&... args) const {
    report(logger, tavo::Log_Level::Warn, format.c_str(), tavo::printfArgument(args)...);
  }

  template <class... Args>
  void error(void* logger, tavo::PrintfFormat<Args...> format, const Args&... args) const {
    report(logger, tavo::Log_Level::Error, format.c_str(), tavo::printfArgument(args)...);
  }

 private:
  void report(void* logger, tavo::Log_Level level, const char* format, auto... args) const {
    const auto hostLog = reinterpret_cast<LogFunction>(tavoUtilsLogMessageFnPtr.load());
    if (!logger && hostLog) {
      const platform::HostCall inProgress;
      hostLog(static_cast<int>(level), "TAVOUtils", component, "", "", format, args...);
    } else if (void* sink = logger ? logger : tavoUtilsLogger.load()) {
      static_cast<tavo::AbstractLogger*>(sink)->log(level, "", component, format, args...);
    }
  }

  const char* component;
};

}  // namespace TAVOUtils
