#include "utility/logging/diagnostics.h"

#include <gmock/gmock.h>

#include "support/captured_log.h"

using testing::ElementsAre;

namespace {

constexpr TAVOUtils::Diagnostics kDiagnostics("Parser");

TEST(Diagnostics, PassesTextsAndNumbersToTheHostAsArguments) {
  support::CapturedLog log;
  kDiagnostics.warn(nullptr, "%s, %s, %d, %llu, 100%%", std::string("%n"), "two", 3, 1ULL << 40);
  EXPECT_THAT(log.take(), ElementsAre("40 TAVOUtils/Parser: %n, two, 3, 1099511627776, 100%"));
}

}  // namespace
