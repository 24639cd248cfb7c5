#pragma once

#include <gmock/gmock.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/log_locks.h"
#include "support/sandbox.h"
#include "utility/logging/log_target_default.h"
#include "utility/logging/logger.h"

namespace support {

/// A file target for "KWT.log" in a folder of its own, not yet registered, and its logger.
class LogTargetFixture : public testing::Test {
 protected:
  LogTargetFixture() {
    std::filesystem::create_directory(folder);
    EXPECT_TRUE(target.setLogFile("KWT.log", folder.c_str()));
    // A process that crashed may have left a lock behind for an earlier file of the same number.
    removeLogLocks(folder);
  }
  ~LogTargetFixture() override { core.unregisterTarget(&target); }

  static void setTimeZone(const std::string& zone) {
    setEnvironment("TZ", zone);
    ::tzset();
  }

  void logAt(std::uint64_t timeMs, const std::string& message) {
    core.log("T", tavo::Log_Level::Info, "", "", "", "", "", "", message.c_str(), timeMs);
  }

  /// The lines of the log file, each without its first `skipped` fields.
  std::vector<std::string> lines(int skipped = 0) const {
    std::vector<std::string> found;
    std::istringstream content(readFile(path));
    for (std::string line; std::getline(content, line);) {
      for (int field = 0; field < skipped; ++field) line.erase(0, line.find(" | ") + 3);
      found.push_back(line);
    }
    return found;
  }
  std::vector<std::string> messages() const { return lines(9); }

  const std::string folder = scratchPath("logs");
  const std::string path = folder + "/KWT.log";
  tavo::LoggingCore& core = *tavo::LoggingCore::getInstance();
  tavo::LogTargetDefault target{"T"};
  tavo::Logger logger{"T"};
};

}  // namespace support
