#pragma once

#include <string>

/// The download library's log. It lies in each test's own home folder, and is closed when the test
/// ends.
namespace support {

std::string downloadLogPath();

/// All that has been logged so far.
std::string downloadLogText();

/// Lets the trace lines into the log. Call it before anything is logged.
void traceDownloads();

}  // namespace support
