#pragma once

#include <atomic>

#include "notification_module.h"
#include "platform/host_call.h"
#include "utility/logging/log_level.h"
#include "utility/logging/printf_format.h"

extern "C" {
/// The host's log callback: null until `initialize`, and never reset.
extern std::atomic<HostLogFunction> kLogMessageFnPtr;
extern const char* const kModuleName;
}

/// The route by which one component of the module reports to the host. The host formats the line;
/// while it has given no callback, nothing is written. Any thread may call it.
class ModuleLog {
 public:
  explicit constexpr ModuleLog(const char* component, const char* tag = "")
      : component(component), tag(tag) {}

  template <class... Args>
  void trace(tavo::PrintfFormat<Args...> format, const Args&... args) const {
    write(tavo::Log_Level::Trace, format.c_str(), args...);
  }

  template <class... Args>
  void debug(tavo::PrintfFormat<Args...> format, const Args&... args) const {
    write(tavo::Log_Level::Debug, format.c_str(), args...);
  }

  template <class... Args>
  void info(tavo::PrintfFormat<Args...> format, const Args&... args) const {
    write(tavo::Log_Level::Info, format.c_str(), args...);
  }

  template <class... Args>
  void warn(tavo::PrintfFormat<Args...> format, const Args&... args) const {
    write(tavo::Log_Level::Warn, format.c_str(), args...);
  }

  template <class... Args>
  void error(tavo::PrintfFormat<Args...> format, const Args&... args) const {
    write(tavo::Log_Level::Error, format.c_str(), args...);
  }

 private:
  void write(tavo::Log_Level level, const char* format, const auto&... args) const {
    if (const HostLogFunction hostLog = kLogMessageFnPtr) {
      const platform::HostCall inProgress;
      hostLog(static_cast<int>(level), kModuleName, component, tag, "", format,
              tavo::printfArgument(args)...);
    }
  }

  const char* component;
  const char* tag;
};
