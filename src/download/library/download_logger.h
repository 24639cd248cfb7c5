#pragma once

#include <string>

#include "utility/logging/log_level.h"
#include "utility/logging/printf_format.h"

namespace tavo {
class Logger;
}

// The library's log, "KWT.log", shared by all downloads of the process. Any thread may call all of
// this at any time.

/// Opens the log when it is closed. The logger stays valid after a release.
tavo::Logger* getDownloadLogger();

void createDownloadLogger();

/// Closes the log. A download that is still running opens it again with its next line.
void releaseDownloadLogger();

namespace downloadLog {

/// A URL as it may be logged: without user name, password, query and fragment.
std::string withoutSecrets(const std::string& url);

/// The unchecked form of the four below.
void write(tavo::Log_Level level, const char* format, ...);

template <class... Args>
void trace(tavo::PrintfFormat<Args...> format, const Args&... args) {
  write(tavo::Log_Level::Trace, format.c_str(), tavo::printfArgument(args)...);
}

template <class... Args>
void info(tavo::PrintfFormat<Args...> format, const Args&... args) {
  write(tavo::Log_Level::Info, format.c_str(), tavo::printfArgument(args)...);
}

template <class... Args>
void warn(tavo::PrintfFormat<Args...> format, const Args&... args) {
  write(tavo::Log_Level::Warn, format.c_str(), tavo::printfArgument(args)...);
}

template <class... Args>
void error(tavo::PrintfFormat<Args...> format, const Args&... args) {
  write(tavo::Log_Level::Error, format.c_str(), tavo::printfArgument(args)...);
}

}  // namespace downloadLog
