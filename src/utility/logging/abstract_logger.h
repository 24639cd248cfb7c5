#pragma once

#include <cstdarg>

#include "utility/logging/log_level.h"

namespace tavo {

/// Something that takes printf-style log records. Any thread may call it.
class AbstractLogger {
 public:
  virtual ~AbstractLogger() = default;

  [[gnu::format(printf, 2, 3)]] virtual void trace(const char* format, ...) = 0;
  [[gnu::format(printf, 2, 3)]] virtual void debug(const char* format, ...) = 0;
  [[gnu::format(printf, 2, 3)]] virtual void info(const char* format, ...) = 0;
  [[gnu::format(printf, 3, 4)]] virtual void warn(const char* tag, const char* format, ...) = 0;
  [[gnu::format(printf, 3, 4)]] virtual void error(const char* tag, const char* format, ...) = 0;
  [[gnu::format(printf, 3, 4)]] virtual void fatal(const char* tag, const char* format, ...) = 0;
  virtual void log(Log_Level level, const char* tagA, const char* tagB, const char* format,
                   ...) = 0;
  virtual void logit(Log_Level level, const char* tagA, const char* tagB, const char* format,
                     std::va_list arguments) = 0;
};

}  // namespace tavo
