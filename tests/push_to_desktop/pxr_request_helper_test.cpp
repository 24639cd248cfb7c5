/*
 * Builds the XML bodies of engine requests and compares them after flattening. It also checks that
 * a request without its required value is refused.
 */
#include "push_to_desktop/pxr_request_helper.h"

#include <gtest/gtest.h>

#include "support/flattened.h"

namespace {

using support::flattened;

TEST(EngineRequest, WritesItsElementsInOrderAndLeavesOutTheOptionalOnes) {
  const PXRRequestHelper helper;
  std::string body;

  // The arguments do not come in the order of the elements: the namespace goes in first and is
  // written last.
  ASSERT_TRUE(helper.createGetNotificationsRequest(body, "n", "1", "c", "t", "u", "s", "p"));
  EXPECT_EQ(flattened(body),
            "<data><timestamp>1</timestamp><type>t</type><subtype>u</subtype><state>s</state>"
            "<pinned>p</pinned><requestContext>c</requestContext><namespace>n</namespace></data>");

  // The same body is used again, so this also shows that a request replaces the old content and
  // does not append to it.
  ASSERT_TRUE(helper.createPostUpdateNotificationsRequest(body, "<&", "server", "n", ""));
  EXPECT_EQ(flattened(body),
            "<data><target>server</target><content>&lt;&amp;</content>"
            "<additionalInfo><namespace>n</namespace></additionalInfo></data>");

  // The context belongs to additionalInfo, which is written only when there is a namespace, so
  // here it is dropped as well.
  ASSERT_TRUE(helper.createPostUpdateNotificationsRequest(body, "x", "server", "", "context"));
  EXPECT_EQ(flattened(body), "<data><target>server</target><content>x</content></data>");
}

TEST(EngineRequest, IsRefusedWithoutItsOneRequiredValue) {
  const PXRRequestHelper helper;
  std::string body = "untouched";
  // Each call has just one required value empty: the last argument here, the namespace in the next
  // call, the content in the third. The body must stay as it was.
  EXPECT_FALSE(helper.createRegisterUnregisterObserversRequest(body, {{"t", "u"}}, ""));
  EXPECT_FALSE(helper.createGetNotificationsRequest(body, "", "1", "c", "t", "u", "s", "p"));
  EXPECT_FALSE(helper.createPostUpdateNotificationsRequest(body, "", "server", "n", "c"));
  EXPECT_EQ(body, "untouched");
}

}  // namespace
