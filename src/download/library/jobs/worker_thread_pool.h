#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <vector>

#include "download/library/jobs/worker_thread.h"

/// The downloader threads of one download. Those with the lowest indices are active; the others
/// idle. One thread at a time controls it: the monitor while there is one, else the caller.
class WorkerThreadPool {
 public:
  /// `jobPool` must outlive this object.
  explicit WorkerThreadPool(JobPoolContainer& jobPool) : jobPool(jobPool) {}
  WorkerThreadPool(const WorkerThreadPool&) = delete;
  WorkerThreadPool& operator=(const WorkerThreadPool&) = delete;
  ~WorkerThreadPool() { stopAllThreads(); }

  /// Replaces the threads by `count` inactive ones. A failure leaves none.
  bool createThreads(std::uint32_t count);
  /// Ends every thread and empties the pool.
  void stopAllThreads();
  /// Waits until every thread is idle, or until `stop` is requested.
  void pauseAllThreads(const std::stop_token& stop = {});

  void activateNextThread();
  void activateAllThreads();
  void deactivateLastThread();
  void resumeActiveThreads();
  void cancelThreadJob(std::uint32_t threadIndex);

  std::uint32_t getThreadCount() const { return static_cast<std::uint32_t>(threads.size()); }
  std::uint32_t getActiveThreadCount() const { return activeCount; }
  /// An index without a thread counts as stopped.
  ThreadState getThreadState(std::uint32_t threadIndex) const;

 private:
  JobPoolContainer& jobPool;
  std::vector<std::unique_ptr<WorkerThread>> threads;
  std::uint32_t activeCount = 0;
};
