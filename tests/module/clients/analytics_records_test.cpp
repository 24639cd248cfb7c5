#include "module/clients/analytics_records.h"

#include <gtest/gtest.h>

#include "support/flattened.h"

using support::flattened;

namespace {

std::string xmlOf(const auto& record) {
  std::string xml;
  EXPECT_TRUE(record.toXMLString(xml));
  return flattened(xml);
}

TEST(Analytics, AnEventLeavesOutItsEmptyOptionalFields) {
  EXPECT_EQ(xmlOf(Analytics::WBLEvent()), "<event><eventCode/><eventParamData/></event>");

  Analytics::WBLEvent event{{}, "a", "b", "c", "d", "e", "f"};
  EXPECT_TRUE(event.addEventAttribute("n", "<"));
  EXPECT_TRUE(event.addEventAttribute("n", ""));
  EXPECT_FALSE(event.addEventAttribute(nullptr, "") || event.addEventAttribute("", nullptr));
  EXPECT_EQ(xmlOf(event),
            "<event><eventCode>a</eventCode><eventSubCode>b</eventSubCode><userGuid>c</userGuid>"
            "<eventReqActionCode>d</eventReqActionCode><userTID>e</userTID><blob>f</blob>"
            "<eventParamData><eventParam name=\"n\">&lt;</eventParam><eventParam name=\"n\"/>"
            "</eventParamData></event>");

  EXPECT_EQ(xmlOf(Analytics::ClientAppDescriptor{"a", "", "c"}),
            "<ClientAppDescriptor><clientAppName>a</clientAppName><clientAppVersion/>"
            "<wblPrefix>c</wblPrefix></ClientAppDescriptor>");
}

}  // namespace
