#include "module/frame/process_message_output.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

TEST(ProcessMessageOutput, HandsOutAStaticTextAsItIsAndItsOwnTextAsACopy) {
  const char* literal = "Success";
  ReleaseFunction release = &releaseOutputText;
  EXPECT_EQ(ProcessMessageOutput(literal).GetOutput(&release), literal);
  EXPECT_EQ(release, nullptr);
  EXPECT_STREQ(ProcessMessageOutput().GetOutput(&release), "");
  EXPECT_EQ(release, nullptr);
  EXPECT_FALSE(ProcessMessageOutput("").HasOutputData());

  ProcessMessageOutput owned("a\0b"s);
  const char* copy = owned.GetOutput(&release);
  EXPECT_STREQ(copy, "a");
  ASSERT_EQ(release, &releaseOutputText);
  EXPECT_TRUE(release(copy));

  owned.staticText = "";
  EXPECT_STREQ(owned.GetOutput(&release), "");
  EXPECT_EQ(owned.GetOutputStr(), "a\0b"s);
}

}  // namespace
