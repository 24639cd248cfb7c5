/*
 * Feeds a ThroughputController with samples of a byte counter and checks the decisions it draws
 * from them. Bench owns the counter and the time, and listens for the report that
 * publishStatistics sends, which is how a test sees the averages and the next state. Two calls of
 * decideAt in a row make the controller compare an old throughput with a new one.
 */
#include "download/library/manager/throughput_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using enum AdaptiveState;

namespace {

/// A controller that is fed one sample a second.
struct Bench final : DownloadListener {
  // The first sample only sets the starting point, and counts as 0 in the averages.
  Bench() { controller.addSample(now); }

  int onDownloadEvent(DownloadEvent /*event*/, const void* data, std::uint64_t /*size*/) override {
    published = *static_cast<const ThroughputStatistics*>(data);
    return 0;
  }

  void feed(std::uint64_t kilobytesPerSecond, int seconds) {
    for (int i = 0; i < seconds; ++i) {
      data.totalBytesReceived += kilobytesPerSecond * 1000;
      controller.addSample(++now);
    }
  }

  std::optional<AdaptiveState> decide() {
    bool available = false;
    const AdaptiveState decision = controller.getDecision(available);
    return available ? std::optional(decision) : std::nullopt;
  }

  /// The decision once nothing is left in the controller of an earlier throughput.
  std::optional<AdaptiveState> decideAt(std::uint64_t kilobytesPerSecond) {
    feed(kilobytesPerSecond, 16);
    return decide();
  }

  const ThroughputStatistics& statistics() {
    controller.publishStatistics();
    return published;
  }

  DownloadGlobalData data{{{DownloadEvent::ThroughputReport, {this}}}};
  ThroughputController controller{data};
  std::int64_t now = 1000;
  ThroughputStatistics published;
};

TEST(ThroughputController, DecidesByItsStateAndTheChangeOfTheThroughput) {
  const struct {
    AdaptiveState state;
    // The rows sit on both sides of the limits. In Nop, 110 is still no change and 111 is a rise,
    // so it takes more than 10 percent; the probing states already react beyond 5 percent, at 106
    // or 94.
    std::uint64_t rate;  // after 100
    AdaptiveState decision;
    const char* next;
  } rows[] = {
      {Damp, 111, Damp, "DAMP"},       {Damp, 90, Damp, "DAMP"},
      {Damp, 89, Excite, "EXCITE"},    {Nop, 111, Excite, "EXCITE"},
      {Nop, 110, Nop, "NOP"},          {Nop, 89, Damp, "DAMP"},
      {Excite, 111, Excite, "EXCITE"}, {Excite, 107, Nop, "NOP"},
      {Excite, 89, Damp, "DAMP"},      {ProbeExcite, 106, Excite, "EXCITE"},
      {ProbeExcite, 105, Damp, "NOP"}, {ProbeExcite, 94, Damp, "NOP"},
      {ProbeDamp, 106, Damp, "DAMP"},  {ProbeDamp, 95, Damp, "DAMP"},
      {ProbeDamp, 94, Excite, "NOP"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(ThroughputController::getStateName(row.state) + " " + std::to_string(row.rate));
    Bench bench;
    ASSERT_EQ(bench.decideAt(100), Excite);
    // Sets the state by hand, so that a row does not depend on the path that leads there.
    bench.controller.setState(row.state);
    EXPECT_EQ(bench.decideAt(row.rate), row.decision);
    EXPECT_EQ(bench.statistics().state, row.next);
  }
}

TEST(ThroughputController, TriesLessAndMoreInTurnWhileNothingChanges) {
  Bench bench;
  bench.decideAt(100);
  for (const char* trial : {"PROBE_DAMP", "PROBE_EXCITE", "PROBE_DAMP"}) {
    bench.controller.setState(Nop);
    // The first unchanged throughput leaves Nop as it is and the second starts a trial. The
    // direction alternates from round to round, even though the state is set back in between.
    EXPECT_EQ(bench.decideAt(100), Nop);
    EXPECT_NE(bench.decideAt(100), Nop);
    EXPECT_EQ(bench.statistics().state, trial);
    EXPECT_EQ(bench.statistics().divergence, "Equal Divergence");
  }
}

TEST(ThroughputController, HasNoDecisionWhileTheThroughputIsUnsteady) {
  Bench bench;
  bench.feed(90, 2);  // the samples are 0, 90, 90; their averages 0, 45, 60

  EXPECT_EQ(bench.decide(), std::nullopt);
  EXPECT_EQ(bench.statistics().currentAverage, 60);
  // This is the variance of the three averages, not of the samples: their mean is 35, and (1225 +
  // 100 + 625) / 3 = 650.
  EXPECT_EQ(bench.statistics().variance, 650);
  EXPECT_EQ(bench.statistics().previousAverage, 0);
}

TEST(ThroughputController, KeepsTheBytesOfAnUnfinishedSecondForTheNextSample) {
  Bench bench;
  bench.data.totalBytesReceived += 600'000;
  // No time has passed since the last sample, so the bytes cannot become a rate yet and are
  // carried over.
  bench.controller.addSample(bench.now);
  EXPECT_EQ(bench.statistics().currentAverage, 0);
  bench.controller.addSample(bench.now + 2);
  // 600 kB over two seconds are 300 kB/s, and the average of 0, 0 and 300 is 100.
  EXPECT_EQ(bench.statistics().currentAverage, 300 / 3);
}

TEST(ThroughputController, RemovesAThreadWhenTheDiskFallsBehind) {
  Bench bench;
  const auto queueChunk = [&] {
    bench.data.createAndAddSerializationJob(std::make_shared<Segment>(), 0, 0, 0, 0, false);
  };
  for (int i = 0; i < 500; ++i) queueChunk();
  EXPECT_EQ(bench.decideAt(100), Excite);
  // 500 waiting chunks are tolerated. The 501st brings Damp although the throughput doubles, which
  // would otherwise speak for Excite.
  queueChunk();
  EXPECT_EQ(bench.decideAt(200), Damp);
  EXPECT_EQ(bench.statistics().queueState, "DAMP");
}

}  // namespace
