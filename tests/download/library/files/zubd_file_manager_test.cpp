#include "download/library/files/zubd_file_manager.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>

#include "support/sandbox.h"

using namespace std::string_literals;

namespace {

using Headers = ZUBDFileManager::Headers;

class MetaFile : public testing::Test {
 protected:
  void openWith(const std::string& content) {
    meta.close();
    ASSERT_TRUE(meta.init(support::writeFile(path, content)));
  }

  std::uint64_t progressOf(std::uint64_t segment) {
    std::uint64_t bytes = 99;
    EXPECT_TRUE(meta.readSegmentProgress(segment, bytes));
    return bytes;
  }

  const std::string path = support::scratchPath("file.zubdownload.zubd");
  ZUBDFileManager meta;
};

TEST_F(MetaFile, HasItsExactLayoutAndReadsBack) {
  const Headers headers{{"SERVER_PATH", "https://h/<a>{|}"}, {"ETAG", ""}};
  const std::string block =
      "<headers>@START@ETAG{|}@END@@START@SERVER_PATH{|}https://h/<a>{|}@END@</headers>";
  openWith("");
  ASSERT_TRUE(meta.writeZUBDMetaInfoString());
  ASSERT_TRUE(meta.writeZUBDMetaInfoString(headers, 2));
  EXPECT_EQ(support::readFile(path), "Velor_Download_001\n" + std::string(62, '\0') + block);
  EXPECT_EQ(progressOf(0), 0);

  ASSERT_TRUE(meta.writeSegmentProgress(0, 65536));
  ASSERT_TRUE(meta.writeSegmentProgress(2, 1));
  EXPECT_EQ(support::readFile(path), "Velor_Download_001               65536\n" +
                                         std::string(21, '\0') + "                   1\n" + block);

  openWith(support::readFile(path));
  Headers read;
  EXPECT_TRUE(meta.validateZUBDMetaInfoString());
  EXPECT_TRUE(meta.getZUBDHeaders(read));
  EXPECT_EQ(read, headers);
  EXPECT_THAT((std::array{progressOf(0), progressOf(1), progressOf(2), progressOf(1000)}),
              testing::ElementsAre(65536, 0, 1, 0));
}

TEST_F(MetaFile, RefusesAnotherFirstLine) {
  for (const char* content : {"", "Velor_Download_00", "Velor_Download_002\n"}) {
    openWith(content);
    EXPECT_FALSE(meta.validateZUBDMetaInfoString()) << content;
  }
}

TEST_F(MetaFile, CountsADamagedRecordAsNothing) {
  for (const auto& record :
       {"                  -1\n"s, "99999999999999999999\n"s, "                 1x2\n"s,
        "                    \n"s, "                 12"s, "                     "s}) {
    openWith("Velor_Download_001" + record);
    EXPECT_EQ(progressOf(0), 0) << record;
  }
}

TEST_F(MetaFile, ReadsWhatItCanOfADamagedHeadersBlock) {
  const std::pair<std::string, std::optional<Headers>> rows[] = {
      {"no block", std::nullopt},
      {"<headers>@START@a{|}1@END@", std::nullopt},
      {"</headers><headers>", std::nullopt},
      {"<headers>\0</headers>"s, std::nullopt},
      {"<headers></headers>", Headers{}},
      {"<headers>@START@END@</headers>", Headers{}},
      {"<headers>@START@a@END@x@START@b{|}1@END@@START@b{|}2@END@x</headers>", Headers{{"b", "2"}}},
      {"<headers>@START@a{|}1@END@2@END@@START@b{|}3@END@</headers>", Headers{{"a", "1"}}},
  };
  for (const auto& [content, expected] : rows) {
    openWith(content);
    Headers read;
    EXPECT_EQ(meta.getZUBDHeaders(read) ? std::optional(read) : std::nullopt, expected) << content;
  }
}

TEST_F(MetaFile, DeletesAndResetsOnlyTheFileThatItHasOpened) {
  Headers headers;
  EXPECT_FALSE(meta.writeSegmentProgress(0, 1));
  EXPECT_FALSE(meta.getZUBDHeaders(headers));
  EXPECT_FALSE(meta.resetZUBDFile());
  EXPECT_TRUE(meta.deleteZUBDFile());

  openWith("Velor_Download_001\n");
  const std::string other = support::writeFile(support::scratchPath("other"), "kept");
  EXPECT_TRUE(meta.init(other));
  EXPECT_TRUE(meta.resetZUBDFile());
  EXPECT_EQ(support::readFile(path), "");
  EXPECT_TRUE(meta.writeSegmentProgress(0, 1));

  meta.close();
  EXPECT_TRUE(meta.deleteZUBDFile());
  EXPECT_TRUE(meta.deleteZUBDFile());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(support::readFile(other), "kept");
}

}  // namespace
