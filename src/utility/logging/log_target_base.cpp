/*
 * Holds the settings that log targets share and turns a file name, a folder and a level into
 * usable state. setLogFile settles the path first, then has the derived class's SetStreamHandle
 * open that file, and keeps the outcome in enabled. setLogLevel looks for marker files named after
 * the current log file, so the file has to be set before the level.
 */
#include "utility/logging/log_target_base.h"

#include <algorithm>
#include <filesystem>

#include "platform/file_attributes.h"
#include "platform/user.h"
#include "utility/logging/log_file_helpers.h"
#include "utility/logging/nullable_text.h"

namespace tavo {
namespace {

/// Stands for every log in the name of a marker file.
constexpr const char* kAllLogs = "qel";

/// The level that `requested` becomes by the first marker file that is found.
Log_Level levelByMarkers(Log_Level requested, const std::string& logFileName) {
  // For "KWT.log" the search tries KWT.trace, KWT.debug, qel.trace and qel.debug in this order, so
  // the log's own marker beats the common one.
  std::string logs;
  if (!getTempPath(logs)) return requested;
  for (const char* name : {logFileName.c_str(), kAllLogs}) {
    const auto hasMarker = [&](const char* extension) {
      std::string marker = logs;
      return appendPath(marker, name) && changeFileExtension(marker, extension) &&
             fileExistsAtPath(marker);
    };
    if (hasMarker("trace")) return Log_Level::Trace;
    // The smaller number is the more detailed level: Warn (40) drops to Debug (20), while Trace
    // (10) stays.
    if (hasMarker("debug")) return std::min(requested, Log_Level::Debug);
  }
  return requested;
}

bool findDefaultFolder(std::string& folder) {
  std::string logs;
  if (!getTempPath(logs)) return false;
  folder = logs + "/Quorvane/QVN";
  if (folderExitsAtPath(folder)) return true;

  createDirectoryPath(folder);
  if (const auto user = platform::consoleUser()) {
    // The processes of several users log here.
    for (const std::string& shared : {logs + "/Quorvane", folder}) {
      platform::setFolderAccess(shared, std::filesystem::perms::all,
                                platform::Owner{user->id, user->groupId});
    }
  }
  return true;
}

}  // namespace

LogTargetBase::LogTargetBase(const char* identifier) : identifier(orEmpty(identifier)) {
  setDefaultValues();
}

void LogTargetBase::setDefaultValues() {
  separator = " | ";
  logFileName = "TAVO.log";
  logFilePath.clear();
  enabled = true;
  opened = false;
  refCount = 0;
  // Comes last because the marker lookup reads the file name set above.
  setLogLevel(Log_Level::Info);
}

bool LogTargetBase::setIdentifier(const char* text) {
  return assignUnlessNull(identifier, text);
}

void LogTargetBase::setLogLevel(Log_Level level) {
  logLevel = levelByMarkers(level, logFileName);
}

bool LogTargetBase::setLogFile(const char* fileName, const char* folder) {
  const std::string name = fileName && *fileName ? fileName : logFileName;
  // Before registration the file is opened through this temporary, which shows that it can be
  // opened; a registered target switches its live stream instead.
  platform::File probe;
  enabled = chooseLogFile(name, orEmpty(folder)) && SetStreamHandle(opened ? fileStream : probe);
  return enabled;
}

bool LogTargetBase::chooseLogFile(const std::string& name, std::string folder) {
  if (folder.empty() && !findDefaultFolder(folder)) return false;
  if (!isFileName(name)) return false;
  logFilePath = folder;
  return appendPath(logFilePath, name) && getFilePathBaseName(logFilePath, logFileName);
}

}  // namespace tavo
