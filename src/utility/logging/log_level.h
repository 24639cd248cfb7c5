#pragma once

namespace tavo {

/// How severe a log record is. The numbers travel to the host, and any other is accepted too.
enum class Log_Level : int {
  Trace = 10,
  Debug = 20,
  Info = 30,
  Warn = 40,
  Error = 50,
  Fatal = 60,
  None = 70,
};

}  // namespace tavo
