#include <sys/sem.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "platform/file_attributes.h"
#include "support/eventually.h"
#include "support/forked_process.h"
#include "utility/logging/log_target_fixture.h"

namespace fs = std::filesystem;
using support::homePath;
using support::readFile;
using support::scratchPath;
using support::writeFile;
using tavo::Log_Level;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::MatchesRegex;

namespace {

class LogTarget : public support::LogTargetFixture {
 protected:
  int lockId() const { return support::logLockOf(path); }
};

TEST_F(LogTarget, LowersItsLevelByTheFirstMarkerFile) {
  const struct {
    std::vector<std::string> markers;
    Log_Level requested;
    Log_Level expected;
  } rows[] = {
      {{"TAVO.trace", "KWT.trace/a folder"}, Log_Level::Info, Log_Level::Info},
      {{"KWT.trace", "KWT.debug"}, Log_Level::Error, Log_Level::Trace},
      {{"KWT.debug", "qel.trace"}, Log_Level::Info, Log_Level::Debug},
      {{"KWT.debug"}, Log_Level::Trace, Log_Level::Trace},
      {{"qel.trace", "qel.debug"}, Log_Level::Info, Log_Level::Trace},
      {{"qel.debug"}, Log_Level::Warn, Log_Level::Debug},
  };
  for (const auto& row : rows) {
    fs::remove_all(homePath("Library/Logs"));
    for (const auto& marker : row.markers) writeFile(homePath("Library/Logs/" + marker), "");
    target.setLogLevel(row.requested);
    EXPECT_EQ(target.getLogLevel(), row.expected) << row.markers[0];
  }

  fs::remove_all(homePath("Library/Logs"));
  EXPECT_EQ(tavo::LogTargetDefault("new").getLogLevel(), Log_Level::Info);
  writeFile(homePath("Library/Logs/TAVO.debug"), "");
  EXPECT_EQ(tavo::LogTargetDefault("new").getLogLevel(), Log_Level::Debug);
}

TEST_F(LogTarget, RefusesRegistrationUntilItHasAUsableFile) {
  fs::create_directory(folder + "/sub");
  EXPECT_FALSE(target.setLogFile("sub/KWT.log", folder.c_str()));
  EXPECT_FALSE(core.registerTarget(&target));
  EXPECT_FALSE(target.setLogFile("KWT.log", scratchPath("missing").c_str()));
  EXPECT_FALSE(core.registerTarget(&target));
  EXPECT_FALSE(fs::exists(scratchPath("missing")));

  EXPECT_TRUE(target.setLogFile(nullptr, folder.c_str()));
  EXPECT_TRUE(core.registerTarget(&target));
  logger.info("here");
  EXPECT_THAT(messages(), ElementsAre("here"));
}

TEST_F(LogTarget, SharesOnlyTheFilesAndFoldersThatItCreates) {
  const platform::Owner owner{::geteuid(), ::getegid()};
  platform::setConsoleUser({{owner.user, owner.group, homePath()}});
  const fs::path shared = homePath("Library/Logs/Quorvane/QVN");
  const auto modes = [&] {
    std::vector<int> found;
    for (const auto& item : {shared.parent_path(), shared, shared / "KWT.log"}) {
      found.push_back(static_cast<int>(fs::status(item).permissions()));
    }
    return found;
  };

  ASSERT_TRUE(target.setLogFile("KWT.log", nullptr));
  EXPECT_THAT(modes(), ElementsAre(0777, 0777, 0666));

  fs::permissions(shared, fs::perms{0700});
  fs::permissions(shared / "KWT.log", fs::perms{0600});
  ASSERT_TRUE(target.setLogFile("KWT.log", ""));
  EXPECT_THAT(modes(), ElementsAre(0777, 0700, 0600));
}

TEST_F(LogTarget, WritesToTheLogsFolderByDefaultAndMovesAtOnce) {
  target.setDefaultValues();
  ASSERT_TRUE(core.registerTarget(&target));
  logger.info("before");
  ASSERT_TRUE(target.setLogFile("KWT.log", folder.c_str()));
  logger.info("after");
  EXPECT_THAT(readFile(homePath("Library/Logs/TAVO.log")), EndsWith(" | before\n"));
  EXPECT_THAT(messages(), ElementsAre("after"));
}

TEST_F(LogTarget, WritesOneLineForEachRecordAtOrAboveItsLevel) {
  setTimeZone("UTC-2");
  core.registerTarget(&target);
  logger.debug("dropped");
  core.log("T", Log_Level::Error, "s", "d", "sd", "c", "a", "b", "100%d", 1007);
  core.log("T", Log_Level{35}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1000);
  logger.info("x=%d", 5);

  const std::string thread = std::to_string(::gettid());
  EXPECT_THAT(
      lines(),
      ElementsAre(
          "01/01/70 02:00:01:007 | [ERROR] | s | d | sd | c | a | b | " + thread + " | 100%d",
          "01/01/70 02:00:01:000 | [ALL] |  |  |  |  |  |  | " + thread + " | ",
          MatchesRegex(R"([0-9/]{8} [0-9:]{12} \| \[INFO\]( \| ){7})" + thread + R"( \| x=5)")));
}

TEST_F(LogTarget, SkipsAMessageThatHoldsAToken) {
  core.registerTarget(&target);
  logger.info("Bearer %s", "eyJhbGciOiJub25lIn0.eyJzdWIiOiIxIn0.c2ln");
  logger.info(".eyJ and eyJ alone");
  EXPECT_THAT(lines(1), ElementsAre(MatchesRegex(R"(\[WARN\].*)"), MatchesRegex(R"(\[INFO\].*)")));
  EXPECT_THAT(messages(),
              ElementsAre("Found access/device token. Log skipped.", ".eyJ and eyJ alone"));
}

TEST_F(LogTarget, MasksEveryCredentialElement) {
  core.registerTarget(&target);
  std::vector<std::pair<std::string, std::string>> rows = {
      {"<PassWord>a</password> <password>longer</PASSWORD>",
       "<PassWord>****</password> <password>****</PASSWORD>"},
      {"<user></user><user>a</user>", "<user></user><user>****</user>"},
      {"</user> and <user>a</user>", "</user> and <user>****</user>"},
      {"<password>a</password><user>b</user>", "<password>****</password><user>****</user>"},
      {"<user><password>a</password></user>", "<user>****</user>"},
      {"usage: login <user> now", "usage: login <user>****"},
      {"<password type=\"x\">a</password> <USER\t>b</user >c",
       "<password type=\"x\">****</password> <USER\t>****</user >c"},
      {"<password type=\"a/>b\">c</password> <user x='>'>d</user>",
       "<password type=\"a/>b\">****</password> <user x='>'>****</user>"},
      {"<password x=\"a>b</password>", "<password x=\"a>****"},
      {"<user x=O'Brien>O'Brien</user>", "<user x=O'Brien>****"},
      {"<user x=O'Brien>O'Brien</user> and more", "<user x=O'Brien>****"},
      {"<password hint=it's>it's-SECRET</password>", "<password hint=it's>****"},
      {"<password '>SECRET'</password>", "<password '>****"},
      {"<password type='a>SECRET' more", "<password type='a>****"},
      {"<password type=\"a>SECRET\" more", "<password type=\"a>****"},
      {"<password x=\">\"/>SECRET", "<password x=\">\"/>****"},
      {"<password><password>A</password>SECRET</password>", "<password>****</password>"},
      {"<user><user>a</user><password>b</user>SECRET</password> c", "<user>****"},
      {"<user/>a<password />b<user", "<user/>a<password />b<user"},
      // Nobody can tell where a tag that cannot be read as markup ends, so it never closes itself,
      // and all that follows it may be content.
      {"<password hint=\"a/>\" required>hunter2</password>", "<password hint=\"a/>****"},
      {"<password hint=x\"a/>\">hunter2</password>", "<password hint=x\"a/>****"},
      {"<password a=\"1\"b=\"a/>\">hunter2</password>", "<password a=\"1\"b=\"a/>****"},
      {"<password x=\">\" y=\"</password>\">hunter2</password>", "<password x=\">****"},
      {"<user><password x=O'Brien>a</password></user>SECRET", "<user>****"},
      {"<password><password x=O'Brien>a</password></password>SECRET", "<password>****"},
      // A quote opens a value only right after "=".
      {"<password '>SECRET' >a</password>", "<password '>****"},
      {"<password x'>SECRET' >a</password>", "<password x'>****"},
      // No closing tag inside a comment, a CDATA section or a processing instruction ends one.
      {"<password><![CDATA[</password>]]>hunter2</password>", "<password>****</password>"},
      {"<password><!-- </password> -->hunter2</password> c", "<password>****</password> c"},
      {"<password>a<?pi </password> ?>hunter2</password>", "<password>****</password>"},
      {"<user>a<!-- </user> --><!-- </user> -->b</user>", "<user>****</user>"},
      {"<password>a<!-- </password> hunter2", "<password>****"},
      {"<password><!-- x --></password>b", "<password>****</password>b"},
      {"<password>a</password><!-- </password> -->",
       "<password>****</password><!-- </password> -->"},
      // Nor inside an element begun in the content, and an element that may be either is hidden
      // through the end of both.
      {"<password><password><!--</password>--></password>hunter2</password>",
       "<password>****</password>"},
      {"<user><password><![CDATA[</password>]]></user>SECRET</password>", "<user>****"},
      {"<user><password><!-- </password> --></user> SECRET </password>", "<user>****"},
      {"<user><password><![CDATA[</user>]]></password></user>SECRET", "<user>****"},
      // Elements that nest where the section is text, but overlap where it is markup.
      {"<user><![CDATA[</user><user><password></user>]]></password></user></user>SECRET",
       "<user>****"},
      {"<user><!--</user><user><password></user>--></password></user></user>SECRET", "<user>****"},
      // Sections are read from the start of the message: the "<!--" inside the CDATA section is
      // text, and the comment begins at "<!-->".
      {"<![CDATA[<password>]]<!--]]><password><!-->a</password></password>-->hunter2</password>",
       "<![CDATA[<password>****"},
      // Nor does any content end inside a section of the message: here the processing instruction
      // holds the "</user>" that the content, read on its own, would end at.
      {"<![CDATA[<user>]]<!--]]></user><?pi --></user><password><![CDATA[?><password><!-- ]]> "
       "</password></password> -->SECRET</password>",
       "<![CDATA[<user>****"},
      {"<users>a</users><passwordless>b", "<users>a</users><passwordless>b"},
  };
  for (const std::string name : {"proxyusername", "proxy-user", "proxyuser", "username",
                                 "proxy-password", "proxypassword"}) {
    rows.emplace_back("<" + name + ">a</" + name + ">", "<" + name + ">****</" + name + ">");
  }
  for (const auto& [message, written] : rows) {
    logger.info("%s", message.c_str());
    EXPECT_EQ(messages().back(), written);
  }
}

TEST_F(LogTarget, CutsAFormattedMessageAndMasksTheElementThatItCuts) {
  core.registerTarget(&target);
  const std::string text(5000, 'x');
  logger.info("%s", text.c_str());
  logAt(0, text);
  logger.info("<user>somebody</user><password>%s</password>", text.c_str());
  EXPECT_THAT(messages(),
              ElementsAre(text.substr(0, 4094), text, "<user>****</user><password>****"));
}

std::string times(const std::string& text, int count) {
  std::string joined;
  for (int done = 0; done < count; ++done) joined += text;
  return joined;
}

/// Long messages of each shape that has made the masking slow: many elements one after the other,
/// nested, nested inside another, many tags that end at the same far ">", and many elements that
/// meet the same far comment, which never ends.
std::vector<std::string> longMessages(int count) {
  return {
      times("<user>a</user>", count),
      times("<user>", count) + times("</user>", count),
      "<password>" + times("<user>", count) + times("</user>", count) + "</password>",
      times("<user>", count) + times("</user ", count) + ">",
      times("<user>a</user>", count) + "<!--" + times("a", 4 * count),
  };
}

TEST_F(LogTarget, MasksALongUncutMessageWithoutHanging) {
  core.registerTarget(&target);
  constexpr int kCount = 45000;
  const std::vector<std::string> given = longMessages(kCount);
  const std::vector<std::pair<std::string, std::string>> rows = {
      {given[0], times("<user>****</user>", kCount)},
      {given[1], "<user>****</user>"},
      {given[2], "<password>****</password>"},
      {given[3], "<user>****</user >"},
      {given[4], times("<user>****</user>", kCount) + "<!--" + times("a", 4 * kCount)},
  };
  for (const auto& [message, written] : rows) {
    const auto start = std::chrono::steady_clock::now();
    logAt(0, message);
    // Only a hang exceeds this: such a message takes milliseconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
        << message.substr(0, 40);
    EXPECT_EQ(messages().back(), written) << message.substr(0, 40);
  }
}

// The figures of one run are compared, so that a slow machine or a sanitizer slows both alike: a
// message eight times as long takes about eight times as long to mask, where a scan that goes back
// over the message for each tag takes sixty-four times as long.
TEST_F(LogTarget, MasksInTimeInStepWithTheLengthOfTheMessage) {
#ifndef __OPTIMIZE__
  GTEST_SKIP() << "Unoptimised, the masking spends its time on what grows with the length alone.";
#endif
  constexpr int kCount = 20000;
  constexpr double kMostGrowth = 28;
  const auto bestTime = [&](const std::string& message) {
    auto best = std::chrono::steady_clock::duration::max();
    for (int run = 0; run < 3; ++run) {
      std::string text = message;
      const auto start = std::chrono::steady_clock::now();
      target.hideDataOfXMLTag(message.c_str(), text);
      best = std::min(best, std::chrono::steady_clock::now() - start);
    }
    return std::chrono::duration<double>(best).count();
  };
  const std::vector<std::string> shorter = longMessages(kCount);
  const std::vector<std::string> longer = longMessages(8 * kCount);
  for (std::size_t shape = 0; shape < shorter.size(); ++shape) {
    const double growth = bestTime(longer[shape]) / bestTime(shorter[shape]);
    EXPECT_LT(growth, kMostGrowth) << longer[shape].substr(0, 40);
  }
}

TEST_F(LogTarget, WaitsForTheFilesLockExceptBelowItsLevel) {
  core.registerTarget(&target);
  tavo::BinaryLock other;
  ASSERT_TRUE(other.create(path, support::kLogLockProject) && other.wait());
  logger.trace("does not wait");

  std::thread writer([&] { logger.info("waited"); });
  EXPECT_TRUE(support::eventually([&] { return ::semctl(lockId(), 1, GETNCNT) == 1; }));
  EXPECT_THAT(messages(), IsEmpty());
  other.release();
  writer.join();
  EXPECT_THAT(messages(), ElementsAre("waited"));
}

TEST_F(LogTarget, KeepsEveryLineOfSeveralThreadsAndProcesses) {
  constexpr int kLines = 300;
  const auto writeFromTwoThreads = [&](char first, char second) {
    const auto write = [&](char letter) {
      for (int i = 0; i < kLines; ++i) logger.info("%s", std::string(1000, letter).c_str());
    };
    if (!core.registerTarget(&target)) return false;
    {
      const std::jthread other(write, first);
      write(second);
    }
    return core.unregisterTarget(&target);
  };
  support::ForkedProcess child([&] { return writeFromTwoThreads('a', 'b'); });
  EXPECT_TRUE(writeFromTwoThreads('c', 'd'));
  EXPECT_TRUE(child.succeeded());

  std::map<std::string, int> counts;
  for (const auto& message : messages()) ++counts[message];
  EXPECT_EQ(counts.size(), 4);
  for (const char letter : {'a', 'b', 'c', 'd'})
    EXPECT_EQ(counts[std::string(1000, letter)], kLines);
}

TEST_F(LogTarget, LeavesNoDescriptorOrLockAndWritesNoMoreOnceUnregistered) {
  const auto descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), {});
  };
  const auto before = descriptors();
  core.registerTarget(&target);
  EXPECT_GE(lockId(), 0);
  core.unregisterTarget(&target);
  EXPECT_LT(lockId(), 0);
  EXPECT_EQ(descriptors(), before);

  EXPECT_TRUE(target.writeLog(Log_Level::Info, "", "", "", "", "", "", "lost", nullptr, 0,
                              /*takeLock=*/true));
  EXPECT_THAT(messages(), IsEmpty());
}

}  // namespace
