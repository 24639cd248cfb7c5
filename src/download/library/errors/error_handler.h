#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "download/library/download_records.h"
#include "download/library/errors/error_record.h"

/// The retry policy: judges one error record after another and counts the retries. A download has
/// one, and so has each probe of the server. It takes no lock; one thread at a time uses it.
class ErrorHandler {
 public:
  Verdict handleError(const ErrorRecord& record);

  /// The decision about the last record.
  void getErrorInfo(ErrorStruct& out) const { out = report; }

  /// Forgets the retries of every type, but not those of the segments.
  void resetRetryCounters() { retryCounts.clear(); }

  /// Forgets the retries of the types that arriving data proves to be over.
  void resetIntermittentCounters();

  /// Whether a job that failed with `type` is dropped instead of being queued again.
  static bool isFatalErrorType(ErrorType type);

  /// Describes in `out` the failure of a file operation on `path`.
  static void setFileSystemError(std::int64_t code, ErrorStruct& out, const std::string& path);

 private:
  Verdict judge(const ErrorRecord& record, std::uint64_t& count);
  Verdict fatal(DownloadError error);
  Verdict pause(DownloadError error);
  Verdict retryUnreachable(std::uint64_t count);
  Verdict retryIntermittent(DownloadError error, const char* typeName, std::uint64_t& count);
  Verdict backOff(std::uint64_t retryAfter, std::uint64_t& count);
  Verdict retrySegment(std::uint64_t segmentIndex);

  ErrorStruct report;
  std::map<ErrorType, std::uint64_t> retryCounts;
  std::map<std::uint64_t, std::uint64_t> segmentRetryCounts;  // by segment index
};
