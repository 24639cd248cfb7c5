/*
 * Follows diagnostic messages from their printf-like format to the place that receives them: the
 * logger passed by the caller, else the host's callback, else the fallback logger set beside it.
 */
#include "utility/logging/diagnostics.h"

#include <gmock/gmock.h>

#include "support/captured_log.h"
#include "utility/logging/logger.h"
#include "utility/logging/recording_target.h"

using testing::ElementsAre;

namespace {

constexpr TAVOUtils::Diagnostics kDiagnostics("Parser");

TEST(Diagnostics, PassesTextsAndNumbersToTheHostAsArguments) {
  support::CapturedLog log;
  // The "%n" comes in as an argument, so it must appear as text and not act as a conversion.
  kDiagnostics.warn(nullptr, "%s, %s, %d, %llu, 100%%", std::string("%n"), "two", 3, 1ULL << 40);
  EXPECT_THAT(log.take(), ElementsAre("40 TAVOUtils/Parser: %n, two, 3, 1099511627776, 100%"));
}

TEST(Diagnostics, ReportsToTheCallersLoggerElseTheHostElseTheFallback) {
  support::CapturedLog host;
  support::RecordingTarget target("T");
  tavo::LoggingCore::getInstance()->registerTarget(&target);
  target.take();
  tavo::Logger callers("T", "", "", "", "callers");
  tavo::Logger fallback("T", "", "", "", "fallback");

  TAVOUtils::SetLogger(reinterpret_cast<void*>(host.callback()), &fallback);
  kDiagnostics.debug(&callers, "step %d", 1);
  kDiagnostics.info(nullptr, "step %d", 2);
  TAVOUtils::SetLogger(nullptr, &fallback);
  kDiagnostics.error(nullptr, "step %d", 3);
  // With neither receiver set, step 4 must appear nowhere. This also drops the pointer to the
  // local fallback before it is destroyed.
  TAVOUtils::SetLogger(nullptr, nullptr);
  kDiagnostics.error(nullptr, "step %d", 4);

  EXPECT_THAT(host.take(), ElementsAre("30 TAVOUtils/Parser: step 2"));
  EXPECT_THAT(target.take(),
              ElementsAre("20||||callers||Parser|step 1", "50||||fallback||Parser|step 3"));
}

}  // namespace
