#include "download/library/jobs/job_pool_container.h"

#include <mutex>

#include "download/library/download_logger.h"

bool JobPoolContainer::popNextJob(std::unique_ptr<BaseJob>* out, QueueType queueType) {
  if (!out) {
    downloadLog::error("JobPoolContainer::popNextJob : invalid parameters. ");
    return false;
  }
  JobQueue& queue = queueOf(queueType);
  const std::lock_guard guard(queue.lock);
  if (queue.jobs.empty()) return false;
  *out = std::move(queue.jobs.front());
  queue.jobs.pop_front();
  return true;
}

bool JobPoolContainer::enqueueJobAtFront(std::unique_ptr<BaseJob> job, QueueType queueType) {
  if (!job) {
    downloadLog::error("JobPoolContainer::enqueueJobAtFront : invalid parameters. ");
    return false;
  }
  JobQueue& queue = queueOf(queueType);
  const std::lock_guard guard(queue.lock);
  queue.jobs.push_front(std::move(job));
  queue.added.notify_all();
  return true;
}

bool JobPoolContainer::enqueueJob(std::unique_ptr<BaseJob> job, QueueType queueType) {
  if (!job) {
    downloadLog::error("JobPoolContainer::enqueueJob : invalid parameters. ");
    return false;
  }
  JobQueue& queue = queueOf(queueType);
  const std::lock_guard guard(queue.lock);
  queue.jobs.push_back(std::move(job));
  queue.added.notify_all();
  return true;
}

int JobPoolContainer::getJobCount(QueueType queueType) {
  JobQueue& queue = queueOf(queueType);
  const std::lock_guard guard(queue.lock);
  return static_cast<int>(queue.jobs.size());
}

void JobPoolContainer::waitForJob(QueueType queueType, platform::Clock::Duration interval,
                                  const std::stop_token& stop) {
  JobQueue& queue = queueOf(queueType);
  std::unique_lock guard(queue.lock);
  queue.added.wait_for(guard, stop, platform::Clock::inRealTime(interval),
                       [&] { return !queue.jobs.empty(); });
}

void JobPoolContainer::clearJobs() {
  for (const QueueType type : {QueueType::Downloading, QueueType::Serialization}) {
    for (std::unique_ptr<BaseJob> job; popNextJob(&job, type);) job.reset();
  }
  jobLost = false;
}
