#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "download/library/jobs/job_pool_container.h"
#include "download/library/mutex.h"

enum class ThreadState : std::uint32_t {
  PauseRequested = 0,
  Idle = 1,
  StopRequested = 2,
  Stopped = 3,
  Running = 4,
};

/// A thread that can be paused and resumed.
class IThread {
 public:
  virtual bool run() = 0;
  virtual bool pause() = 0;
  virtual bool resume() = 0;
  virtual bool stop() = 0;
  virtual bool isUsable() const { return true; }

 protected:
  ~IThread() = default;
};

/// Executes the jobs of one queue, and puts back at its front those that did not finish.
/// One thread at a time controls it; only `terminateThread` waits for the worker.
class WorkerThread final : public IThread {
 public:
  explicit WorkerThread(std::uint32_t threadIndex = 0) : threadIndex(threadIndex) {}
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread() { terminateThread(); }

  /// `pool` must outlive this object.
  bool init(QueueType type, JobPoolContainer* pool);

  /// The thread starts idle.
  bool run() override;
  bool pause() override;
  bool resume() override;
  bool stop() override;

  /// Stops the current job and waits until the thread has ended.
  bool terminateThread();
  /// The job goes back into its queue, and the thread carries on.
  void terminateCurrentJob();

  ThreadState getState() const { return threadState; }
  std::uint32_t getThreadIndex() const { return threadIndex; }

 private:
  bool startThread();
  bool request(ThreadState newState, bool (BaseJob::*tellJob)());
  void waitForCurrentJob();

  // On the worker.
  void ThreadProc(const std::stop_token& stop);
  BaseJob* takeNextJob();
  void finishJob(JobResult result);
  std::unique_ptr<BaseJob> releaseCurrentJob(bool thenIdle);

  const std::uint32_t threadIndex;
  QueueType queueType = QueueType::Count;
  JobPoolContainer* jobPool = nullptr;  // null until init

  Mutex threadLock;  // taken before a queue's lock and before the locks of a job
  // Read without the lock. While the thread runs, it changes under threadLock; `startThread` sets
  // it before the thread exists, and `terminateThread` after waiting for its end.
  std::atomic<ThreadState> threadState = ThreadState::Idle;
  std::unique_ptr<BaseJob> currentJob;  // guarded by threadLock

  std::jthread threadHandle;
};

/// Waits for `thread` to end. False when the system refuses.
bool tryJoin(std::jthread& thread);
