#include "download/library/jobs/worker_thread.h"

#include <chrono>
#include <mutex>
#include <system_error>

#include "download/library/download_logger.h"
#include "platform/clock.h"
#include "platform/error_numbers.h"

using namespace std::chrono_literals;
using platform::Clock;

namespace {

constexpr auto kIdlePoll = 100ms;
constexpr auto kJobPoll = 10ms;
constexpr int kPollsBeforeForcing = 300;
constexpr int kPollsBeforeGivingUp = 1000;

}  // namespace

bool WorkerThread::init(QueueType type, JobPoolContainer* pool) {
  if (type == QueueType::Count || !pool) {
    downloadLog::error("WorkerThread::init : invalid paramters");
    return false;
  }
  queueType = type;
  jobPool = pool;
  return true;
}

bool WorkerThread::run() {
  if (jobPool) return startThread();
  downloadLog::error("Thread is not initialized, so it cannot run");
  return false;
}

bool WorkerThread::pause() {
  if (!request(ThreadState::PauseRequested, &BaseJob::pauseJob)) {
    downloadLog::trace("thread is either stopped or not initialized");
    return false;
  }
  downloadLog::trace("pausing the thread (%d)", threadIndex);
  return true;
}

bool WorkerThread::resume() {
  if (!request(ThreadState::Running, &BaseJob::resumeJob)) {
    downloadLog::info("thread is either stopped or not initialized");
    return false;
  }
  downloadLog::trace("running the thread (%d)", threadIndex);
  return true;
}

bool WorkerThread::stop() {
  request(ThreadState::StopRequested, &BaseJob::stopJob);
  threadHandle.request_stop();
  return true;
}

bool WorkerThread::terminateThread() {
  if (!jobPool) return true;
  stop();
  waitForCurrentJob();
  if (threadHandle.joinable()) {
    downloadLog::trace("trying to close the thread handle (%d)", threadIndex);
    if (!tryJoin(threadHandle)) {
      downloadLog::warn("failed to join with the current worker thread (%d)", threadIndex);
    }
  }
  threadState = ThreadState::Stopped;
  return true;
}

void WorkerThread::terminateCurrentJob() {
  const std::lock_guard guard(threadLock);
  if (currentJob) currentJob->terminate();
}

bool WorkerThread::startThread() {
  if (threadHandle.joinable()) {
    downloadLog::trace("thread (%d) is already running. Closing it first", threadIndex);
    terminateThread();
  }
  threadState = ThreadState::Idle;
  try {
    threadHandle = std::jthread([this](const std::stop_token& stop) { ThreadProc(stop); });
    return true;
  } catch (const std::system_error& error) {
    downloadLog::error("failed to create a new thread. Fatal Error. %d",
                       platform::portableErrorNumber(error.code()));
    return false;
  }
}

bool WorkerThread::request(ThreadState newState, bool (BaseJob::*tellJob)()) {
  const std::lock_guard guard(threadLock);
  if (!jobPool || threadState == ThreadState::Stopped) return false;
  threadState = newState;
  if (currentJob) (currentJob.get()->*tellJob)();
  return true;
}

void WorkerThread::waitForCurrentJob() {
  for (int polls = 1;; ++polls) {
    {
      const std::lock_guard guard(threadLock);
      if (!currentJob) return;
      if (polls == kPollsBeforeForcing) {
        downloadLog::info("forcing the job (%d) to terminate.", currentJob->getJobId());
        currentJob->terminate();
      } else if (polls == kPollsBeforeGivingUp) {
        downloadLog::info("job (%d) is still not terminated. Closing the thread handle now",
                          currentJob->getJobId());
        return;
      }
    }
    Clock::sleepFor(kJobPoll);
  }
}

void WorkerThread::ThreadProc(const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    try {
      if (BaseJob* job = takeNextJob()) {
        finishJob(job->execute(threadIndex));
      } else if (threadState == ThreadState::Running) {
        // Taken as soon as it comes: the serializer must not leave chunks in memory while it
        // sleeps.
        jobPool->waitForJob(queueType, kIdlePoll, stop);
      } else {
        Clock::sleepFor(kIdlePoll, stop);
      }
    } catch (...) {
      releaseCurrentJob(/*thenIdle=*/true);
      jobPool->markJobLost();
    }
  }
}

BaseJob* WorkerThread::takeNextJob() {
  const std::lock_guard guard(threadLock);
  if (threadState == ThreadState::PauseRequested) threadState = ThreadState::Idle;
  if (threadState != ThreadState::Running) return nullptr;
  if (!jobPool->popNextJob(&currentJob, queueType)) return nullptr;
  currentJob->markRunning();
  return currentJob.get();
}

void WorkerThread::finishJob(JobResult result) {
  // Only this thread changes `currentJob`, so it may read it without the lock.
  const bool awaitingVerdict =
      result == JobResult::Paused && currentJob->getState() == JobState::AwaitingVerdict;
  auto job = releaseCurrentJob(/*thenIdle=*/awaitingVerdict);
  if (result == JobResult::Done) return;
  if (result == JobResult::Failed) {
    job->reset();
    if (job->getState() == JobState::Error) {
      downloadLog::info(
          "WorkerThread::ThreadProc Current job is in Error State which is not recoverable");
      return;
    }
  }
  jobPool->enqueueJobAtFront(std::move(job), queueType);
}

std::unique_ptr<BaseJob> WorkerThread::releaseCurrentJob(bool thenIdle) {
  const std::lock_guard guard(threadLock);
  if (thenIdle && threadState == ThreadState::Running) threadState = ThreadState::PauseRequested;
  return std::move(currentJob);
}

bool tryJoin(std::jthread& thread) {
  try {
    thread.join();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}
