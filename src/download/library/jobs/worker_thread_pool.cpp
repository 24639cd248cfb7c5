#include "download/library/jobs/worker_thread_pool.h"

#include <algorithm>
#include <chrono>

#include "download/library/download_logger.h"
#include "platform/clock.h"

using namespace std::chrono_literals;
using platform::Clock;

namespace {

constexpr auto kCreationInterval = 10ms;
constexpr auto kPausePoll = 10ms;

}  // namespace

bool WorkerThreadPool::createThreads(std::uint32_t count) {
  stopAllThreads();
  for (std::uint32_t index = 0; index < count; ++index) {
    WorkerThread& thread = *threads.emplace_back(std::make_unique<WorkerThread>(index));
    Clock::sleepFor(kCreationInterval);
    if (!thread.init(QueueType::Downloading, &jobPool) || !thread.run()) {
      downloadLog::error("Failed to create a new worker thead .");
      stopAllThreads();
      return false;
    }
  }
  return true;
}

void WorkerThreadPool::stopAllThreads() {
  // All are told before the first is awaited, so that they wind down side by side.
  for (const auto& thread : threads) thread->stop();
  for (const auto& thread : threads) thread->terminateThread();
  threads.clear();
  activeCount = 0;
}

void WorkerThreadPool::pauseAllThreads(const std::stop_token& stop) {
  for (const auto& thread : threads) thread->pause();
  const auto isIdle = [](const auto& thread) { return thread->getState() == ThreadState::Idle; };
  while (!std::ranges::all_of(threads, isIdle)) {
    if (!Clock::sleepFor(kPausePoll, stop)) return;
  }
}

void WorkerThreadPool::activateNextThread() {
  downloadLog::trace("inside activate next thread api");
  if (activeCount == getThreadCount()) return;
  downloadLog::trace("activating a thread - %d", activeCount);
  threads[activeCount++]->resume();
}

void WorkerThreadPool::activateAllThreads() {
  activeCount = getThreadCount();
  resumeActiveThreads();
  downloadLog::info("thread count is %d and active thread count is %d", getThreadCount(),
                    activeCount);
}

void WorkerThreadPool::deactivateLastThread() {
  if (activeCount == 0) return;
  --activeCount;
  downloadLog::trace("deactivating a thread - %d", activeCount);
  threads[activeCount]->pause();
}

void WorkerThreadPool::resumeActiveThreads() {
  for (std::uint32_t index = 0; index < activeCount; ++index) threads[index]->resume();
}

void WorkerThreadPool::cancelThreadJob(std::uint32_t threadIndex) {
  if (threadIndex < getThreadCount()) threads[threadIndex]->terminateCurrentJob();
}

ThreadState WorkerThreadPool::getThreadState(std::uint32_t threadIndex) const {
  return threadIndex < getThreadCount() ? threads[threadIndex]->getState() : ThreadState::Stopped;
}
