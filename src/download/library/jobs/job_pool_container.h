#pragma once

#include <array>
#include <atomic>
#include <deque>
#include <memory>

#include "download/library/jobs/base_job.h"
#include "download/library/mutex.h"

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
  void clearJobs();

  /// An exception has cost a job, so the work can no longer be finished. `clearJobs` forgets it.
  void markJobLost() { jobLost = true; }
  bool hasLostJob() const { return jobLost; }

 private:
  struct JobQueue {
    Mutex lock;
    std::deque<std::unique_ptr<BaseJob>> jobs;  // guarded by lock
  };

  JobQueue& queueOf(QueueType type) { return queues[type == QueueType::Downloading ? 0 : 1]; }

  std::array<JobQueue, 2> queues;
  std::atomic<bool> jobLost = false;
};
