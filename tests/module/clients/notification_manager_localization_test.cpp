#include "module/clients/notification_manager_localization.h"

#include <gtest/gtest.h>

namespace {

TEST(Localization, FillsOnlyTheFirstPlaceholder) {
  const std::tuple<const char*, bool, const char*> cases[] = {
      {"{0}", true, "a <{0}> b {0}"}, {"", true, "a {0} b {0}"}, {"{1}", false, "a {0} b {0}"}};
  for (const auto& [token, result, expected] : cases) {
    std::string text = "a {0} b {0}";
    EXPECT_EQ(NotificationManagerLocalization::getModifiedLocString(text, token, "<{0}>"), result);
    EXPECT_EQ(text, expected);
  }
}

}  // namespace
