/*
 * Carries a record from the level check to the file. writeLog drops what lies below the level; for
 * the rest it holds the thread mutex and the process lock, unless the caller has them already,
 * while it writes a pending header, formats the line and appends it. Registration opens the stream
 * and attaches the lock, and unregistering closes the stream and finalizes the lock.
 */
#include "utility/logging/log_target_default.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "platform/clock.h"
#include "utility/logging/log_file_helpers.h"
#include "utility/logging/nullable_text.h"
#include "utility/scope_exit.h"

using namespace std::chrono_literals;
using platform::File;

namespace tavo {
namespace {

constexpr int kLockProjectId = 11;
constexpr auto kSizeCheckInterval = 900s;
constexpr std::filesystem::perms kSharedFileMode{0666};

/// Mac OS has no thread ids up to version 10.5.
bool systemHasThreadIds() {
  constexpr int kMajorOfMacOs = 10;
  constexpr int kLastMinorWithoutIds = 5;
  int major = 0;
  int minor = 0;
  int patch = 0;
  // An unknown version counts as having ids. 10.5 gives false, 10.6 and 11.0 give true.
  return !utilGetCurrentOSVersion(major, minor, patch) || major != kMajorOfMacOs ||
         minor > kLastMinorWithoutIds;
}

/// Whatever is at `path` already keeps its mode.
void createSharedFile(const std::string& path) {
  File file;
  if (file.open(path, File::Mode::CreateNew)) return;
  if (const auto error = file.setPermissions(kSharedFileMode)) {
    std::fprintf(stderr, "\n Error Set File permissions. errno = %s", error.message().c_str());
  }
}

}  // namespace

LogTargetDefault::LogTargetDefault(const char* identifier)
    : LogTargetBase(identifier), threadIdSupported(systemHasThreadIds()) {
  initializeXMLTagNameList();
  initializeHeader();
}

bool LogTargetDefault::SetStreamHandle(File& stream) {
  stream.close();
  createSharedFile(logFilePath);
  return !stream.open(logFilePath, File::Mode::Append);
}

bool LogTargetDefault::SetStreamPath(const char* name) {
  return name && getTempPath(logFilePath) && appendPath(logFilePath, name);
}

void LogTargetDefault::WriteStream(const char* text) {
  if (!text || fileStream.write(text + std::string("\n"))) fileStream.close();
}

bool LogTargetDefault::cleanFile() {
  fileStream.close();
  return !File().open(logFilePath, File::Mode::Overwrite);
}

void LogTargetDefault::whileLocked(auto action) {
  const std::lock_guard guard(stateLock);
  if (!lock.wait()) return;
  // Destroyed before the guard, so the process lock is released while the mutex is still held. The
  // mutex is not recursive: an action must not take it again.
  const TAVOUtils::ScopeExit release([this] { lock.release(); });
  action();
}

bool LogTargetDefault::onRegisterTarget() {
  {
    // This scope ends before whileLocked, which takes the same mutex and would otherwise deadlock.
    const std::lock_guard guard(stateLock);
    if (!enabled) return false;
    if (logFilePath.empty() && !SetStreamPath(logFileName.c_str())) return false;
    if (!SetStreamHandle(fileStream)) return false;
    // Without its lock the target writes nothing, which is no reason to refuse it.
    lock.create(logFilePath, kLockProjectId);
    lastLineTime = std::chrono::floor<std::chrono::seconds>(platform::Clock::wallTime());
    lastSegmentCheck = lastLineTime;
    opened = true;
  }
  whileLocked([this] { SegmentLogFile(); });
  return true;
}

bool LogTargetDefault::onUnregisterTarget() {
  const std::lock_guard guard(stateLock);
  fileStream.close();
  lock.finalize();
  opened = false;
  return true;
}

bool LogTargetDefault::writeLog(Log_Level level, const char* sessionId, const char* domain,
                                const char* subDomain, const char* component, const char* tagA,
                                const char* tagB, const char* format, std::va_list* arguments,
                                std::uint64_t timeMs, bool takeLock) {
  if (level < getLogLevel()) return true;

  const auto write = [&] {
    if (headerPending) {
      logHeader(Log_Level::Info, sessionId, domain, subDomain, component, /*header=*/nullptr,
                /*takeLock=*/false);
    }
    // 4094 + 2 gives 4096 bytes, of which getLogMessage fills at most size - 2, so 4094
    // characters.
    std::array<char, kMaxMessageLength + 2> buffer{};
    getLogMessage(buffer.data(), buffer.size(), orEmpty(format), arguments);
    std::string line;
    // Without arguments the format goes out as the message: percent signs stay literal and the
    // length limit does not apply.
    formatLog(timeMs, level, sessionId, domain, subDomain, component, tagA, tagB,
              arguments ? buffer.data() : format, line);
    WriteStream(line.c_str());
  };

  if (takeLock) {
    whileLocked([&] {
      checkSizeWhenDue();
      write();
    });
  } else {
    write();
  }
  return true;
}

void LogTargetDefault::checkSizeWhenDue() {
  // Measured by the last line formatted, not by the record at hand. After a check at 0 s and a
  // line at 950 s, the check falls due with the next record.
  if (lastLineTime - lastSegmentCheck < kSizeCheckInterval) return;
  // After a failure the old time stays, so the next record that takes the locks tries again.
  if (SegmentLogFile()) lastSegmentCheck = lastLineTime;
}

}  // namespace tavo
