#include "download/library/manager/throughput_controller.h"

#include <algorithm>
#include <utility>

#include "download/library/download_logger.h"

using enum AdaptiveState;

namespace {

constexpr std::uint64_t kBytesPerKilobyte = 1000;
constexpr int kMaxWaitingChunks = 500;
constexpr int kLevelEvaluationsBeforeProbe = 2;

// As shares of the throughput.
constexpr double kSteadyDeviation = 0.1;
constexpr double kTolerance = 0.1;
constexpr double kProbeTolerance = 0.05;

struct Transition {
  AdaptiveState next;
  AdaptiveState decision;
};

// A row for each state, a column for a rising, a level and a falling throughput.
constexpr std::array<std::array<Transition, 3>, 5> kTransitions{{
    {{{Damp, Damp}, {Damp, Damp}, {Excite, Excite}}},  // Damp
    {{{Excite, Excite}, {Nop, Nop}, {Damp, Damp}}},    // Nop
    {{{Excite, Excite}, {Nop, Nop}, {Damp, Damp}}},    // Excite
    {{{Excite, Excite}, {Nop, Damp}, {Nop, Damp}}},    // ProbeExcite
    {{{Damp, Damp}, {Damp, Damp}, {Nop, Excite}}},     // ProbeDamp
}};

constexpr std::array kDivergenceLabels{"Positive Divergence", "Equal Divergence",
                                       "negative Divergence"};

std::uint64_t shareOf(double share, std::uint64_t value) {
  return static_cast<std::uint64_t>(share * static_cast<double>(value));
}

std::uint64_t square(std::uint64_t value) {
  return value * value;
}

}  // namespace

bool ThroughputController::addSample(std::int64_t now) {
  sampleIndex = (sampleIndex + 1) % kWindow;
  sampleCount = std::min(sampleCount + 1, kWindow);
  computeStatistics(measureRate(now));
  return true;
}

void ThroughputController::publishStatistics() {
  const ThroughputStatistics statistics{
      .currentAverage = currentAverage,
      .previousAverage = previousAverage,
      .variance = variance,
      .state = getStateName(lastEvaluatedState),
      .auxiliaryState = getStateName(Nop),
      .queueState = getStateName(queueState),
      .divergence = divergenceLabel,
      .evaluationPassed = evaluationPassed,
  };
  globalData.fireEvent(DownloadEvent::ThroughputReport, statistics);
}

AdaptiveState ThroughputController::getDecision(bool& available) {
  evaluationPassed = false;
  queueState = globalData.getJobCount(QueueType::Serialization) > kMaxWaitingChunks ? Damp : Nop;
  if (queueState == Damp) {
    available = true;
    return state = Damp;
  }
  const AdaptiveState decision = evaluateThroughput(evaluationPassed);
  available = evaluationPassed;
  return decision;
}

std::string ThroughputController::getStateName(AdaptiveState state) {
  switch (state) {
    case Damp:
      return "DAMP";
    case Excite:
      return "EXCITE";
    case ProbeExcite:
      return "PROBE_EXCITE";
    case ProbeDamp:
      return "PROBE_DAMP";
    case Nop:
      break;
  }
  return "NOP";
}

std::uint64_t ThroughputController::measureRate(std::int64_t now) {
  if (now == lastSampleTime) return 0;
  const std::uint64_t byteCount = globalData.totalBytesReceived;
  const std::uint64_t bytes = byteCount - std::exchange(lastByteCount, byteCount);
  const std::int64_t since = std::exchange(lastSampleTime, now);
  if (since == 0 || now < since) return 0;
  return bytes / (now - since) / kBytesPerKilobyte;
}

void ThroughputController::computeStatistics(std::uint64_t rate) {
  rateSum += rate - std::exchange(rateRing[sampleIndex], rate);
  currentAverage = rateSum / sampleCount;

  const std::uint64_t oldest = std::exchange(averageRing[sampleIndex], currentAverage);
  averageSum += currentAverage - oldest;
  averageSquareSum += square(currentAverage) - square(oldest);
  meanOfAverages = averageSum / sampleCount;
  variance = averageSquareSum / sampleCount - square(meanOfAverages);
}

AdaptiveState ThroughputController::evaluateThroughput(bool& passed) {
  passed = variance <= square(shareOf(kSteadyDeviation, meanOfAverages));
  if (!passed) return Nop;

  const Divergence divergence = findDivergence();
  const auto column = static_cast<std::size_t>(divergence);
  AdaptiveState decision = Nop;
  if (state == Nop && divergence == Divergence::Level) {
    decision = holdOrProbe();
  } else {
    const Transition transition = kTransitions[static_cast<std::size_t>(state)][column];
    stabilityCount = 0;
    state = transition.next;
    decision = transition.decision;
  }
  divergenceLabel = kDivergenceLabels[column];
  previousAverage = currentAverage;
  lastEvaluatedState = state;
  return decision;
}

ThroughputController::Divergence ThroughputController::findDivergence() const {
  const bool probing = state == ProbeExcite || state == ProbeDamp;
  const std::uint64_t tolerance = shareOf(probing ? kProbeTolerance : kTolerance, previousAverage);
  if (currentAverage > previousAverage + tolerance) return Divergence::Positive;
  return currentAverage + tolerance < previousAverage ? Divergence::Negative : Divergence::Level;
}

AdaptiveState ThroughputController::holdOrProbe() {
  downloadLog::trace("the stability count is %d", ++stabilityCount);
  if (stabilityCount < kLevelEvaluationsBeforeProbe) return Nop;

  const int count = std::exchange(stabilityCount, 0);
  state = lastProbe = lastProbe == ProbeExcite ? ProbeDamp : ProbeExcite;
  if (state == ProbeExcite) {
    downloadLog::trace("probe exciting the system - %d", count);
    return Excite;
  }
  downloadLog::trace("probe damping the system - %d", count);
  return Damp;
}
