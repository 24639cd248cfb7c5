#pragma once

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "utility/logging/binary_lock.h"
#include "utility/logging/log_target_base.h"

namespace tavo {

/// Appends one line for each record to a file that other processes may write too. It keeps tokens
/// and credentials out of the file, and rotates a file that has grown too large.
///
/// Any thread may call the operations that the core calls. The others are the steps of these: they
/// take no lock, and are for the target's owner while no thread logs.
class LogTargetDefault : public LogTargetBase {
 public:
  /// The size of the buffer for `getTimeStr`.
  static constexpr std::size_t kTimeBufferSize = 256;

  explicit LogTargetDefault(const char* identifier);

  /// A file that it creates is open to every user.
  bool SetStreamHandle(platform::File& stream) override;
  bool onRegisterTarget() override;
  bool onUnregisterTarget() override;
  /// Always true, also for a record that is dropped.
  bool writeLog(Log_Level level, const char* sessionId, const char* domain, const char* subDomain,
                const char* component, const char* tagA, const char* tagB, const char* format,
                std::va_list* arguments, std::uint64_t timeMs, bool takeLock) override;
  void logHeader(Log_Level level, const char* sessionId, const char* domain, const char* subDomain,
                 const char* component, const stLogHeader* header, bool takeLock) override;

  // The file.

  /// Makes the file `name` in the console user's Logs folder the log file.
  bool SetStreamPath(const char* name);
  /// Writes one line. After a failure nothing is written until the file is opened again.
  virtual void WriteStream(const char* text);
  /// Empties the file and leaves the stream closed.
  bool cleanFile();

  // Lines.

  /// Appends the record's line, without its line feed, to `line`.
  void formatLog(std::uint64_t timeMs, Log_Level level, const char* sessionId, const char* domain,
                 const char* subDomain, const char* component, const char* tagA, const char* tagB,
                 const char* message, std::string& line);
  /// Writes a line's time field, "12/19/26 08:13:40:007", and returns its length.
  std::size_t getTimeStr(std::uint64_t timeMs, char* buffer);
  std::string getCurrentThreadID() const;
  static std::string getLogLevelString(Log_Level level);
  /// Masks the content of every credential element in `text`, which is a copy of `message`. An
  /// element ends at the closing tag that matches it, past those of the same name inside it. One
  /// without its closing tag, or that overlaps an element begun inside it, is masked to the end.
  void hideDataOfXMLTag(const char* message, std::string& text) const;
  static void hideDataOfXMLTagHelper(std::string& text, std::size_t openPos, std::size_t closePos,
                                     std::size_t openLength);

  // Rotation. The copies of "KWT.log" lie beside it, named like "KWT 2026-12-19 08-15-22.log".

  /// Rotates the file if it has reached the limit of the level. False asks for another try.
  bool SegmentLogFile();
  /// Keeps the newest `n` copies of the last `n` days. Today is the first of these.
  void removeLogFilesExceptLastN(int n);
  /// Keeps all copies of the last `n` days.
  void removeLogFilesBeforeNDays(int n);
  /// Gives the file the name of a copy. An open stream goes on writing to it.
  bool renameLogFile();
  const std::string& getRenamedFilePath() const { return renamedFilePath; }

 protected:
  void initializeXMLTagNameList();
  void initializeHeader();

  bool threadIdSupported;

 private:
  /// A message with arguments is cut to this length.
  static constexpr std::size_t kMaxMessageLength = 4094;

  /// Runs `action` while no other thread or process writes; not at all when the lock is lost.
  void whileLocked(auto action);
  void checkSizeWhenDue();

  std::vector<std::string> maskedXmlTags;
  std::string renamedFilePath;

  std::mutex stateLock;        // taken before lock; guards fileStream too
  BinaryLock lock;             // guarded by stateLock; attached while the target is registered
  stLogHeader defaultHeader;   // guarded by stateLock
  bool headerPending = false;  // guarded by stateLock
  std::chrono::sys_seconds lastSegmentCheck;  // guarded by stateLock
  std::chrono::sys_seconds lastLineTime;      // guarded by stateLock
};

}  // namespace tavo
