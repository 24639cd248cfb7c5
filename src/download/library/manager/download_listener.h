#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "download/library/jobs/worker_thread.h"

/// What a listener can be told, each with the data that comes with it.
enum class DownloadEvent : std::uint32_t {
  TagRead = 1,            ///< a text that ends with the file's ETag
  SegmentFilled = 2,      ///< `SegmentDescription`; any answer but 0 rejects the segment
  SegmentWritten = 3,     ///< likewise
  Completed = 4,          ///< the final path
  Starting = 6,           ///< nothing
  Error = 7,              ///< `ErrorStruct`
  Progress = 8,           ///< `DownloadStatus`
  QueueReport = 9,        ///< `QueueStatistics`
  ThreadReport = 10,      ///< `ThreadStatistics`
  ThroughputReport = 11,  ///< `ThroughputStatistics`
};

struct QueueStatistics {
  std::uint32_t serializationJobs = 0;
  std::uint32_t activeThreads = 0;
  std::uint32_t downloadingJobs = 0;
};

struct ThreadStatistics {
  std::uint32_t threadIndex = 0;
  ThreadState state = ThreadState::Stopped;
  std::uint64_t bytesReceived = 0;
};

/// Observes a download. It is called on any of its threads, one call at a time, and must not
/// start, stop or close the download.
class DownloadListener {
 public:
  /// The answer that keeps an event from the listeners after this one.
  static constexpr int kStopDispatch = -5;

  virtual int onDownloadEvent(DownloadEvent event, const void* data, std::uint64_t size) = 0;

 protected:
  ~DownloadListener() = default;
};

/// The listeners must outlive the download.
using ListenerTable = std::map<DownloadEvent, std::vector<DownloadListener*>>;
