#include "utility/logging/logger.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include "utility/logging/recording_target.h"

using support::RecordingTarget;
using tavo::Log_Level;
using tavo::Logger;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

tavo::LoggingCore& core() {
  return *tavo::LoggingCore::getInstance();
}

TEST(LoggingCore, AsksATargetEachTimeButListsItOnce) {
  RecordingTarget target("T");
  EXPECT_TRUE(core().registerTarget(&target));
  EXPECT_TRUE(core().registerTarget(&target));
  EXPECT_EQ(target.getRefCount(), 1);
  Logger("T").info("heard");
  EXPECT_TRUE(core().unregisterTarget(&target));
  Logger("T").info("lost");
  EXPECT_THAT(target.take(), ElementsAre("register", "register", "30|||||||heard", "unregister"));
}

TEST(LoggingCore, ReportsWhatCannotBeRegisteredOrUnregistered) {
  EXPECT_FALSE(core().registerTarget(nullptr));
  EXPECT_FALSE(core().unregisterTarget(nullptr));

  RecordingTarget refusing("T");
  refusing.answer = false;
  EXPECT_FALSE(core().registerTarget(&refusing));
  EXPECT_TRUE(core().unregisterTarget(&refusing)) << "the identifier is unknown";

  RecordingTarget listed("T");
  core().registerTarget(&listed);
  EXPECT_FALSE(core().unregisterTarget(&refusing)) << "the identifier is known, the target is not";
  listed.answer = false;
  EXPECT_FALSE(core().unregisterTarget(&listed));
  EXPECT_TRUE(core().unregisterTarget(&refusing)) << "the identifier went with its last target";
}

TEST(LoggingCore, GivesEveryTargetOfTheIdentifierTheArguments) {
  RecordingTarget first("T");
  RecordingTarget second("T");
  RecordingTarget other("U");
  for (auto* target : {&first, &second, &other}) {
    core().registerTarget(target);
    target->take();
  }

  Logger("T").info("%s %d", "five", 5);
  core().log("T", Log_Level::Warn, "s", "d", "sd", "c", "a", "b", "%d as it stands", 0);
  core().log(nullptr, Log_Level::Warn, "", "", "", "", "", "", "lost", 0);

  const auto both = ElementsAre("30|||||||five 5", "40|s|d|sd|c|a|b|%d as it stands");
  EXPECT_THAT(first.take(), both);
  EXPECT_THAT(second.take(), both);
  EXPECT_THAT(other.take(), IsEmpty());
  EXPECT_EQ(core().generateSessionId(), std::to_string(::getpid()));
}

class LoggerTest : public testing::Test {
 protected:
  LoggerTest() {
    core().registerTarget(&target);
    target.take();
  }

  RecordingTarget target{"T"};
  Logger logger{"T", "s", "d", "sd", "own"};
};

TEST_F(LoggerTest, GivesEachRecordItsLevelComponentAndTags) {
  logger.trace("%d", 1);
  logger.debug("%d", 2);
  logger.info("%d", 3);
  logger.warn("a", "%d", 4);
  logger.error(nullptr, "%d", 5);
  logger.fatal("a", "%d", 6);
  logger.log(Log_Level{35}, nullptr, "b", "%d", 7);
  logger.logTrace("C", "%d", 8);
  logger.logDebug("C", "%d", 9);
  logger.logInfo("C", "%d", 10);
  logger.logWarn("C", "a", "%d", 11);
  logger.logError("C", "a", "%d", 12);
  logger.logFatal("C", "a", "%d", 13);
  const tavo::stLogHeader header{.topLine = "top"};
  logger.logHeader(&header);

  EXPECT_THAT(target.take(), ElementsAreArray({
                                 "10|s|d|sd|own|||1",
                                 "20|s|d|sd|own|||2",
                                 "30|s|d|sd|own|||3",
                                 "40|s|d|sd|own|a||4",
                                 "50|s|d|sd|own|||5",
                                 "60|s|d|sd|own|a||6",
                                 "35|s|d|sd|own||b|7",
                                 "10|s|d|sd|C|||8",
                                 "20|s|d|sd|C|||9",
                                 "30|s|d|sd|C|||10",
                                 "40|s|d|sd|C|a||11",
                                 "50|s|d|sd|C|a||12",
                                 "60|s|d|sd|C|a||13",
                                 "30|s|d|sd|own|header||top",
                             }));
}

TEST_F(LoggerTest, RefusesNullTexts) {
  logger.trace(nullptr);
  logger.logInfo(nullptr, "x");
  logger.logWarn("C", nullptr, "x");
  logger.logError("C", "a", nullptr);
  EXPECT_FALSE(logger.setDomain(nullptr));
  EXPECT_TRUE(logger.setComponent("new"));
  logger.info("x");
  EXPECT_THAT(target.take(), ElementsAre("30|s|d|sd|new|||x"));
}

}  // namespace
