#include "download/library/download_library_preferences.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

namespace {

TEST(DownloadPreferences, SplitsAUrl) {
  struct Row {
    std::string url;
    bool isHttps;
    std::string host;
    std::uint64_t port;
    std::string path;
    std::string fileName;
  };
  const Row rows[] = {
      {"https://h:81/a/b/file.zip", true, "h", 81, "a/b/file.zip", "file.zip"},
      {"https://h/file", true, "h", 443, "file", "file"},
      {"HTTPS://h/file", true, "h", 443, "file", "file"},
      {"\n https://h/file", true, "h", 443, "file", "file"},
      {"ftp://h/a/", false, "h", 80, "a/", ""},
      {"h:8080/a", false, "h", 8080, "a", "a"},
      {"http://h:", false, "h", 80, "", ""},
      {"http://h:x/a", false, "h", 0, "a", "a"},
      {"https://[::1]/a", true, "[::1]", 443, "a", "a"},
      {"https://[fe80::1]:81/a", true, "[fe80::1]", 81, "a", "a"},
      {"https://me:81@h/a", true, "me:81@h", 443, "a", "a"},
      {"https://h/a?key=se/cret", true, "h", 443, "a?key=se/cret", "a"},
      {"https://h:81?to=/a", true, "h", 81, "?to=/a", ""},
      // No part of these may pass for a host: it would be sent the access token.
      {"/temp/a", false, "", 80, "temp/a", "a"},
      {"https:///temp/a", true, "", 443, "temp/a", "a"},
      {"https://me@:81/a", true, "", 81, "a", "a"},
      {"/temp/x://evil/a", false, "", 80, "temp/x://evil/a", "a"},
  };
  for (const Row& row : rows) {
    DownloadLibraryPreferences block;
    EXPECT_TRUE(block.parseServerUrl(row.url));
    EXPECT_THAT(
        row, FieldsAre(row.url, block.isHttps, block.host, block.port, block.path, block.fileName))
        << row.url;
  }
}

TEST(DownloadPreferences, KeepsTheSegmentSizeWithinItsLimits) {
  const std::pair<std::uint64_t, std::uint64_t> rows[] = {
      {0xFFFF, 0x10000}, {0x10001, 0x10001}, {0x400000, 0x400000}, {0x400001, 0x400000}};
  for (const auto& [given, expected] : rows) {
    DownloadLibraryPreferences block;
    block.setPreferences({.segmentSize = given});
    EXPECT_EQ(block.segmentSize, expected);
  }
}

TEST(DownloadPreferences, LimitsTheThreadsByTheAlgorithm) {
  // Each row goes on from the one before.
  const std::tuple<bool, std::uint64_t, std::uint64_t> rows[] = {
      {false, 0, 12}, {false, 16, 12}, {false, 15, 15}, {false, 0, 15},
      {true, 50, 50}, {true, 51, 40},  {true, 1, 1},    {true, 0, 40}};
  DownloadLibraryPreferences block;
  for (const auto& [newAlgorithm, given, expected] : rows) {
    block.setPreferences({.useNewAdaptiveAlgorithm = newAlgorithm, .maxThreads = given});
    EXPECT_EQ(block.maxThreads, expected) << newAlgorithm << " " << given;
  }
}

TEST(DownloadPreferences, MergesOrReplacesHeadersAndKeepsCredentials) {
  DownloadLibraryPreferences block;
  block.setPreferences(
      {.proxyUser = "me", .proxyPassword = "secret", .extraHeaders = {{"b", "1"}, {"c", "2"}}});
  block.setPreferences({.proxyUser = "you", .extraHeaders = {{"a", "3"}, {"b", "4"}}});
  block.setPreferences({});
  EXPECT_EQ(block.proxyUser + ":" + block.proxyPassword, "you:secret");
  EXPECT_THAT(block.getHeaderArray(),
              ElementsAre(HTTPHeader{"a", "3"}, HTTPHeader{"b", "4"}, HTTPHeader{"c", "2"}));

  block.setPreferences({.replaceHeaderMap = true});
  EXPECT_THAT(block.getHeaderArray(), IsEmpty());
}

TEST(DownloadPreferences, NamesTheFilesAfterTheCallerOrTheUrl) {
  DownloadLibraryPreferences block;
  EXPECT_FALSE(block.initFromInput({.targetFileName = "given"}));
  EXPECT_FALSE(block.initFromInput({.serverfullpath = "https://h/a/"}));

  ASSERT_TRUE(block.initFromInput({.serverfullpath = "https://h/a/file.zip"}));
  EXPECT_EQ(block.outputDir + block.tempFileName, "file.zip.zubdownload");
  EXPECT_EQ(block.userAgent, "Quorvane");

  ASSERT_TRUE(block.initFromInput({.serverfullpath = "https://h/a/",
                                   .targetDir = "/to",
                                   .targetFileName = "given",
                                   .userAgent = "Mine"}));
  EXPECT_EQ(block.outputDir + block.fileName, "/to/given");
  EXPECT_EQ(block.tempFileName, "given.zubdownload");
  EXPECT_EQ(block.userAgent, "Mine");
}

}  // namespace
