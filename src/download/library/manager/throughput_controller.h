#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "download/library/manager/download_global_data.h"

/// The controller's states. The first three are also its decisions.
enum class AdaptiveState : std::uint32_t {
  Damp = 0,         ///< removing threads; remove one
  Nop = 1,          ///< holding; change nothing
  Excite = 2,       ///< adding threads; add one
  ProbeExcite = 3,  ///< one thread was added on trial
  ProbeDamp = 4,    ///< one thread was removed on trial
};

/// The controller's figures, as listeners get them. Throughputs are in kilobytes per second.
struct ThroughputStatistics {
  std::uint64_t currentAverage = 0;
  std::uint64_t previousAverage = 0;
  std::uint64_t variance = 0;
  std::string state;
  std::string auxiliaryState;
  std::string queueState;
  std::string divergence;
  bool evaluationPassed = false;
};

/// Advises how many downloader threads should be active. Once the throughput is steady, it goes on
/// adding threads while that helps, removes them while that costs nothing, and tries a step now and
/// then when nothing changes. It lives on the monitor thread.
class ThroughputController {
 public:
  explicit ThroughputController(DownloadGlobalData& globalData) : globalData(globalData) {}

  /// Measures the throughput since the last sample. Always true.
  bool addSample(std::int64_t now = secondsSinceEpoch());
  void publishStatistics();

  /// There is no decision while the throughput is unsteady.
  AdaptiveState getDecision(bool& available);
  void setState(AdaptiveState newState) { state = newState; }

  static std::string getStateName(AdaptiveState state);

 private:
  static constexpr std::size_t kWindow = 8;
  using Ring = std::array<std::uint64_t, kWindow>;

  enum class Divergence { Positive, Level, Negative };

  std::uint64_t measureRate(std::int64_t now);
  void computeStatistics(std::uint64_t rate);
  AdaptiveState evaluateThroughput(bool& passed);
  Divergence findDivergence() const;
  AdaptiveState holdOrProbe();

  DownloadGlobalData& globalData;

  AdaptiveState state = AdaptiveState::Excite;
  AdaptiveState lastEvaluatedState = AdaptiveState::Nop;
  AdaptiveState queueState = AdaptiveState::Nop;
  AdaptiveState lastProbe = AdaptiveState::ProbeExcite;
  int stabilityCount = 0;  // level evaluations in a row while holding
  const char* divergenceLabel = "";
  bool evaluationPassed = false;

  std::int64_t lastSampleTime = 0;  // 0 until the first sample
  std::uint64_t lastByteCount = 0;

  std::size_t sampleIndex = kWindow - 1;
  std::size_t sampleCount = 0;
  Ring rateRing{};
  Ring averageRing{};  // the moving average after each sample
  std::uint64_t rateSum = 0;
  std::uint64_t averageSum = 0;
  std::uint64_t averageSquareSum = 0;

  std::uint64_t currentAverage = 0;
  std::uint64_t previousAverage = 0;  // at the last evaluation
  std::uint64_t meanOfAverages = 0;
  std::uint64_t variance = 0;
};
