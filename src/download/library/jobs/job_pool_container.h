#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <stop_token>

#include "download/library/jobs/base_job.h"
#include "download/library/mutex.h"
#include "platform/clock.h"

enum class QueueType { Downloading = 0, Serialization = 1, Count = 2 };

/// The two queues in which the jobs of one download wait. It owns the jobs that are queued.
/// Any thread may call it.
class JobPoolContainer {
 public:
  /// False when the queue is empty.
  bool popNextJob(std::unique_ptr<BaseJob>* out, QueueType queueType);
  bool enqueueJobAtFront(std::unique_ptr<BaseJob> job, QueueType queueType);
  bool enqueueJob(std::unique_ptr<BaseJob> job, QueueType queueType);
  int getJobCount(QueueType queueType);
  /// Returns once the queue holds a job, `interval` has passed or `stop` is requested.
  void waitForJob(QueueType queueType, platform::Clock::Duration interval,
                  const std::stop_token& stop);
  void clearJobs();

  /// An exception has cost a job, so the work can no longer be finished. `clearJobs` forgets it.
  void markJobLost() { jobLost = true; }
  bool hasLostJob() const { return jobLost; }

 private:
  struct JobQueue {
    Mutex lock;
    std::deque<std::unique_ptr<BaseJob>> jobs;  // guarded by lock
    std::condition_variable_any added;          // with lock
  };

  JobQueue& queueOf(QueueType type) { return queues[type == QueueType::Downloading ? 0 : 1]; }

  std::array<JobQueue, 2> queues;
  std::atomic<bool> jobLost = false;
};
