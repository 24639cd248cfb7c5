#include "download/library/jobs/base_job.h"

#include "download/library/download_logger.h"

namespace {

bool hasEnded(JobState state) {
  return state == JobState::Stopped || state == JobState::Done;
}

bool isEnding(JobState state) {
  return state == JobState::StopRequested || hasEnded(state);
}

/// Replaces `state` by what `next` makes of it in one step, and returns the earlier value.
JobState advance(std::atomic<JobState>& state, auto next) {
  JobState earlier = state;
  while (!state.compare_exchange_weak(earlier, next(earlier))) {
  }
  return earlier;
}

}  // namespace

bool BaseJob::pauseJob() {
  const auto paused = [](JobState now) {
    if (isEnding(now)) return now;
    return now == JobState::Running ? JobState::PauseRequested : JobState::New;
  };
  if (!isEnding(advance(state, paused))) return true;
  downloadLog::info("BaseJob::pauseJob: job is either stopped or getting stopped");
  return false;
}

bool BaseJob::resumeJob() {
  const auto resumed = [](JobState now) { return isEnding(now) ? now : JobState::Running; };
  if (!isEnding(advance(state, resumed))) return true;
  downloadLog::info("BaseJob::resumeJob : job is either stopped or getting stopped");
  return false;
}

bool BaseJob::stopJob() {
  advance(state,
          [](JobState now) { return hasEnded(now) ? JobState::Stopped : JobState::StopRequested; });
  return true;
}
