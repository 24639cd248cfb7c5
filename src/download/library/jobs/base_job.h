#pragma once

#include <atomic>
#include <cstdint>

enum class JobState : std::uint32_t {
  PauseRequested = 0,
  New = 1,  ///< or paused while it was not running
  StopRequested = 2,
  Stopped = 3,  ///< also after a pause or a failure; it can be executed again
  Running = 4,
  Done = 5,
  Error = 7,            ///< failed beyond recovery
  AwaitingVerdict = 8,  ///< after a back-off or a refused proxy password: its thread idles
};

enum class JobResult : std::uint32_t { Done = 0, Failed = 1, Paused = 2, Cancelled = 3 };

/// A piece of work. It belongs to a queue, or to the worker thread that executes it. While it
/// runs, another thread may pause, resume, stop or terminate it.
class BaseJob {
 public:
  explicit BaseJob(std::uint32_t jobId) : jobId(jobId) {}
  BaseJob(const BaseJob&) = delete;
  BaseJob& operator=(const BaseJob&) = delete;
  virtual ~BaseJob() = default;

  /// Comes before each `execute`, and before other threads can reach the job, so that it
  /// overwrites no request of theirs.
  void markRunning() { state = JobState::Running; }
  virtual JobResult execute(std::uint32_t threadIndex) = 0;

  /// These two refuse a job that is stopping, stopped or done.
  virtual bool pauseJob();
  virtual bool resumeJob();
  virtual bool stopJob();
  /// Ends a running execution at once.
  virtual bool terminate() = 0;
  /// Forgets the progress of a failed execution.
  virtual bool reset() = 0;

  std::uint32_t getJobId() const { return jobId; }
  JobState getState() const { return state; }

 protected:
  void setState(JobState newState) { state = newState; }

 private:
  const std::uint32_t jobId;
  std::atomic<JobState> state = JobState::New;
};
