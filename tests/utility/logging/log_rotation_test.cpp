#include <chrono>
#include <set>

#include "platform/clock.h"
#include "platform/local_time.h"
#include "utility/logging/log_target_fixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using support::readFile;
using support::writeFile;
using tavo::Log_Level;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;
using testing::UnorderedElementsAre;

namespace {

constexpr std::uintmax_t kMiB = 1 << 20;

class LogRotation : public support::LogTargetFixture {
 protected:
  LogRotation() {
    // Local noon, so that the date does not change under the test.
    const auto hour = std::chrono::floor<std::chrono::hours>(start).time_since_epoch() % 24h;
    setTimeZone("UTC" + std::to_string(hour.count() - 12));
  }

  std::string copyName(std::chrono::seconds sinceStart) const {
    return platform::formatLocalTime(start + sinceStart, "KWT %Y-%m-%d %H-%M-%S.log").value();
  }

  std::string addFile(const std::string& name) const {
    writeFile(folder + "/" + name, "");
    return name;
  }

  /// Everything in the folder but the log file.
  std::set<std::string> others() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry != fs::directory_entry(path)) names.insert(entry.path().lexically_relative(folder));
    }
    return names;
  }

  const std::chrono::sys_seconds start =
      std::chrono::floor<std::chrono::seconds>(platform::Clock::wallTime());
};

TEST_F(LogRotation, BeginsExactlyAtTheLimitOfTheLevel) {
  for (const auto& [level, limit] : {std::pair{Log_Level::Trace, 50 * kMiB},
                                     {Log_Level::Debug, 20 * kMiB},
                                     {Log_Level::Info, 10 * kMiB},
                                     {Log_Level::Warn, 10 * kMiB}}) {
    target.setLogLevel(level);
    fs::resize_file(path, limit - 1);
    EXPECT_TRUE(target.SegmentLogFile());
    EXPECT_EQ(fs::file_size(path), limit - 1);
    fs::resize_file(path, limit);
    EXPECT_TRUE(target.SegmentLogFile());
    EXPECT_EQ(fs::file_size(path), 0);
  }
  fs::remove(path);
  EXPECT_FALSE(target.SegmentLogFile());
}

TEST_F(LogRotation, MovesTheContentToACopyAndStartsWithTheHeader) {
  support::setEnvironment("LANG", "de_DE.UTF-8");
  tavo::LogTargetDefault german("T");
  fs::resize_file(writeFile(path, "old"), 10 * kMiB);
  const std::string old = readFile(path);

  german.setLogFile("KWT.log", folder.c_str());
  core.registerTarget(&german);
  logger.error("", "first");
  logger.info("second");
  core.unregisterTarget(&german);

  ASSERT_THAT(others(), SizeIs(1));
  EXPECT_TRUE(readFile(folder + "/" + *others().begin()) == old);
  const std::string rule(78, '*');
  EXPECT_THAT(messages(),
              ElementsAre(rule, "Bit: 64", "OS Locale: de_DE", StartsWith("OS Name: Mac OS "),
                          StartsWith("OS Version: "), rule, "first", "second"));
  EXPECT_THAT(lines(1).front(), StartsWith("[INFO]"));
}

TEST_F(LogRotation, WritesNoHeaderAboveLevelInfo) {
  fs::resize_file(path, 10 * kMiB);
  target.setLogLevel(Log_Level::Warn);
  core.registerTarget(&target);
  logger.warn("", "alone");
  EXPECT_THAT(messages(), ElementsAre("alone"));
}

TEST_F(LogRotation, LooksAtTheSizeEveryFifteenMinutesOfLogTime) {
  core.registerTarget(&target);
  const auto registered = platform::Clock::wallTime();
  const auto logTwiceAt = [&](std::chrono::sys_time<std::chrono::nanoseconds> time) {
    // The check goes by the time of the line before.
    for (const char* message : {"one", "two"}) logAt(time.time_since_epoch() / 1ms, message);
  };

  fs::resize_file(path, 10 * kMiB);
  logTwiceAt(start + 899s);
  EXPECT_THAT(others(), IsEmpty());
  logTwiceAt(registered + 900s);
  EXPECT_THAT(messages(), testing::AllOf(SizeIs(7), Contains("two")));

  fs::resize_file(path, 10 * kMiB);
  logTwiceAt(registered + 1799s);
  EXPECT_GT(fs::file_size(path), 10 * kMiB);
}

TEST_F(LogRotation, KeepsTheLogAndNoBrokenCopyWhenTheDiskIsFull) {
  // The pruning would take these links for copies.
  writeFile(folder + "/qel.trace", "keeplogs");
  for (auto second = 0s; second < 120s; ++second) {
    fs::create_symlink("/dev/full", folder + "/" + copyName(second));
  }
  const auto before = others();
  fs::resize_file(writeFile(path, "old"), 10 * kMiB);
  core.registerTarget(&target);
  logger.info("new");
  const std::string content = readFile(path);
  EXPECT_TRUE(content.starts_with("old") && content.ends_with(" | new\n"));
  EXPECT_THAT(others(), SizeIs(before.size() - 1));
}

TEST_F(LogRotation, PrunesUnlessTheMarkerSaysExactlyKeeplogs) {
  const struct {
    std::string marker;
    bool kept;
  } rows[] = {
      {"keeplogs", true}, {{"keeplogs\0more", 13}, true}, {"keeplogs\n", false}, {"", false}};
  for (const auto& row : rows) {
    const auto old = addFile(copyName(-7 * 24h));
    writeFile(folder + "/qel.trace", row.marker);
    fs::resize_file(path, 10 * kMiB);
    target.SegmentLogFile();
    EXPECT_EQ(others().contains(old), row.kept) << row.marker;
  }
}

TEST_F(LogRotation, RemovesCopiesByAgeAndByNumber) {
  for (const auto age : {1h, 2h, 3h, 24h, 25h, 48h}) addFile(copyName(-age));
  target.removeLogFilesExceptLastN(0);
  target.removeLogFilesBeforeNDays(0);
  EXPECT_THAT(others(), SizeIs(6));
  target.removeLogFilesBeforeNDays(2);
  EXPECT_THAT(others(), SizeIs(5));
  EXPECT_FALSE(others().contains(copyName(-48h)));
  target.removeLogFilesExceptLastN(2);
  EXPECT_THAT(others(), UnorderedElementsAre(copyName(-1h), copyName(-2h)));
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(LogRotation, RemovesNothingButCopies) {
  const std::string old = copyName(-7 * 24h);
  for (const std::string& name :
       std::vector<std::string>{"KWTold.txt", "KWT.trace", "KWT yyyy-mm-dd hh-mm-ss.log",
                                "KWT 2020-01-01.log", "KWT 2020-01-01 00-00-00.txt",
                                "KWT2 2020-01-01 00-00-00.log", old + ".saved", "KWT/" + old}) {
    addFile(name);
  }
  fs::create_directory(folder + "/" + old);
  const auto before = others();
  target.removeLogFilesBeforeNDays(1);
  target.removeLogFilesExceptLastN(1);
  EXPECT_EQ(others(), before);
}

TEST_F(LogRotation, RenamesTheFileUnderTheOpenStreamButReplacesNoCopy) {
  core.registerTarget(&target);
  ASSERT_TRUE(target.renameLogFile());
  logger.info("follows");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_THAT(readFile(target.getRenamedFilePath()), EndsWith(" | follows\n"));

  addFile("KWT.log");
  for (auto second = 0s; second < 120s; ++second) addFile(copyName(second));
  EXPECT_FALSE(target.renameLogFile());
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(LogRotation, RemembersOnlyAHeaderThatIsMerged) {
  core.registerTarget(&target);
  const tavo::stLogHeader once{.lines = {{"B=", "2"}, {"A=", "1"}}, .bottomLine = "end"};
  const tavo::stLogHeader merged{
      .topLine = "top", .lines = {{"Bit: ", "128"}, {"Z=", "%s"}}, .merge = true};
  logger.logHeader(&once);
  EXPECT_THAT(messages(), ElementsAre("A=1", "B=2", "end"));

  logger.logHeader(&merged);
  fs::resize_file(path, 0);
  logger.logHeader(nullptr);
  EXPECT_THAT(messages(),
              ElementsAre("top", "Bit: 128", "OS Locale: en_US", StartsWith("OS Name: "),
                          StartsWith("OS Version: "), "Z=%s", std::string(78, '*')));
}

}  // namespace
