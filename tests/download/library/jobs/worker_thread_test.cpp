/*
 * Runs a real WorkerThread on a JobPoolContainer and follows what it does to its jobs through a
 * shared journal. The fixture starts the thread, but the jobs wait until a test calls resume, so a
 * queue can be filled in peace. What execute returns and the state in which the job leaves itself
 * decide together whether it is dropped, run again or kept waiting.
 */
#include "download/library/jobs/worker_thread.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "download/download_log.h"
#include "platform/clock.h"
#include "support/eventually.h"

using support::eventually;
using testing::HasSubstr;

namespace {

// Both halves matter: Failed with Stopped is run again, while Failed with Error is dropped.
struct Ending {
  JobResult result;
  JobState state;
};

constexpr Ending kDone{JobResult::Done, JobState::Done};

/// Ends its executions as it is told to, and writes a letter for each thing done to it: its own for
/// an execution, "-" for a reset.
class ScriptedJob final : public BaseJob {
 public:
  ScriptedJob(char letter, std::vector<Ending> endings, std::string& journal)
      : BaseJob(0), letter(letter), endings(std::move(endings)), journal(journal) {}

  JobResult execute(std::uint32_t /*threadIndex*/) override {
    journal += letter;
    // `at` throws if the job is run more often than its script foresees.
    const Ending ending = endings.at(executions++);
    setState(ending.state);
    return ending.result;
  }
  bool terminate() override { return true; }
  bool reset() override {
    journal += '-';
    return true;
  }

 private:
  const char letter;
  const std::vector<Ending> endings;
  std::size_t executions = 0;
  std::string& journal;
};

/// Heeds nothing but `terminate`.
struct StubbornJob final : BaseJob {
  explicit StubbornJob(std::atomic<bool>& running) : BaseJob(7), running(running) {}

  JobResult execute(std::uint32_t /*threadIndex*/) override {
    running = true;
    EXPECT_TRUE(eventually([this] { return !running; }));
    return JobResult::Cancelled;
  }
  // True only for the call that finds the job running and thereby ends it.
  bool terminate() override { return running.exchange(false); }
  bool reset() override { return true; }

  std::atomic<bool>& running;
};

class Worker : public testing::Test {
 protected:
  void SetUp() override {
    platform::Clock::setSpeed(20);
    ASSERT_TRUE(thread.init(QueueType::Downloading, &jobs) && thread.run());
  }

  void queue(char letter, std::vector<Ending> endings) {
    jobs.enqueueJob(std::make_unique<ScriptedJob>(letter, std::move(endings), journal),
                    QueueType::Downloading);
  }
  int waitingJobs() { return jobs.getJobCount(QueueType::Downloading); }

  std::string journal;
  JobPoolContainer jobs;
  // Declared last and so destroyed first, while the jobs and the journal that it works on still
  // exist.
  WorkerThread thread;
};

TEST_F(Worker, RunsAnUnfinishedJobAgainBeforeTheNextAndResetsItOnlyAfterAFailure) {
  queue('a', {{JobResult::Failed, JobState::Stopped}, kDone});
  queue('b', {{JobResult::Paused, JobState::Stopped}, kDone});
  queue('c', {{JobResult::Cancelled, JobState::Stopped}, kDone});
  queue('d', {{JobResult::Failed, JobState::Error}});
  queue('e', {kDone});
  // Waits in the other queue, so its letter must not turn up in the journal of a downloading
  // thread.
  jobs.enqueueJob(std::make_unique<ScriptedJob>('s', std::vector{kDone}, journal),
                  QueueType::Serialization);

  thread.resume();
  ASSERT_TRUE(eventually([&] { return waitingJobs() == 0; }));
  thread.terminateThread();

  // a fails, is reset and runs again; b and c run again without a reset; d is reset but then
  // dropped for its Error state, and e follows.
  EXPECT_EQ(journal, "a-abbccd-e");
  EXPECT_FALSE(thread.resume());
}

TEST_F(Worker, IdlesAfterABackOffUntilItIsResumed) {
  queue('a', {{JobResult::Paused, JobState::AwaitingVerdict}, kDone});
  thread.resume();
  ASSERT_TRUE(eventually([&] { return thread.getState() == ThreadState::Idle; }));
  EXPECT_EQ(journal, "a");
  // The job that backed off stays in the queue for the next resume.
  EXPECT_EQ(waitingJobs(), 1);

  thread.resume();
  EXPECT_TRUE(eventually([&] { return waitingJobs() == 0; }));
}

TEST_F(Worker, ForcesAJobThatDoesNotStopAndKeepsIt) {
  std::atomic<bool> running = false;
  jobs.enqueueJob(std::make_unique<StubbornJob>(running), QueueType::Downloading);
  thread.resume();
  ASSERT_TRUE(eventually([&] { return running.load(); }));

  thread.terminateThread();

  EXPECT_THAT(support::downloadLogText(), HasSubstr("forcing the job (7) to terminate."));
  EXPECT_EQ(waitingJobs(), 1);
}

}  // namespace
