#include <gmock/gmock.h>

#include "module/records/alert_data.h"
#include "module/records/alert_with_list_data.h"
#include "module/records/dock_data.h"
#include "module/records/header_bar_data.h"
#include "module/records/notification_icon_data.h"
#include "module/records/pin_data.h"
#include "module/records/record_comparison.h"
#include "module/records/status_bar_data.h"
#include "module/records/tray_notification_data.h"
#include "utility/xml_parser.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

namespace {

const ActionReceiverClientInfo kClient{.id = "i", .version = "v", .instanceId = "n"};
const std::string kClientXml =
    "<ActionReceiverClientInfo><id>i</id><version>v</version><instanceId>n</instanceId>"
    "</ActionReceiverClientInfo>";

/// What the record writes, without its layout.
std::string markupOf(const auto& record) {
  TAVOUtils::XMLParser parser;
  std::string markup;
  EXPECT_TRUE(parser.initWithXMLString(record.toXmlString()));
  parser.getXMLStringOfNode(parser.getNodeForXQuery("/*"), markup);
  return markup;
}

template <class Record>
void expectTravelsAs(const Record& record, const std::string& xml) {
  EXPECT_EQ(markupOf(record), xml);
  EXPECT_EQ(Record(record.toXmlString()), record) << xml;
  EXPECT_EQ(Record("not XML"), Record());
}

/// `words` has the word of each value from 0 on, and null for a gap.
template <class Record, class Value>
void expectWords(Value (Record::*valueOf)(const std::string&) const,
                 std::string (Record::*wordOf)(Value) const, std::vector<const char*> words,
                 const std::string& fallback) {
  const Record record;
  words.push_back(nullptr);
  for (int number = 0; const char* word : words) {
    const auto value = static_cast<Value>(number++);
    EXPECT_EQ((record.*wordOf)(value), word ? word : fallback);
    EXPECT_TRUE(!word || (record.*valueOf)(word) == value) << word;
  }
  for (const char* other : {"", "Error", "none "}) {
    EXPECT_EQ((record.*wordOf)((record.*valueOf)(other)), fallback);
  }
}

TEST(Records, EnumerationsTravelAsTheirWords) {
  using List = AlertWithListData;
  using Icon = NotificationIconData;
  using Tray = TrayNotificationData;
  expectWords(&AlertData::getAlertIconTypeFromString, &AlertData::getStringOfAlertIconType,
              {"warn", "panel"}, "panel");
  expectWords(&AlertData::getScrimTypeFromString, &AlertData::getStringOfScrimType,
              {"modal", "hide_modal", "hide_no_network", "no_network", "signin", "generic",
               "no_network_retryafter"},
              "no_network");
  expectWords(&List::getAlertTypeFromString, &List::getStringOfAlertType,
              {"float", "modal", "modal_noTitle", "modal_noTitle_float"}, "modal");
  expectWords(&List::getIconTypeFromString, &List::getStringOfIconType,
              {"AppsError", "FontsError", "FilesError", nullptr, "App"}, "AppsError");
  expectWords(&List::getIconTextTypeFromString, &List::getStringOfIconTextType, {"none", "warning"},
              "warning");
  expectWords(&PinData::getPinTypeFromString, &PinData::getStringOfPinType, {"none", "error"},
              "none");
  expectWords(&Icon::getIconTypeFromString, &Icon::getStringOfIconType,
              {"sync", "syncerror", "badge", "syncpaused", "offline", "normal"}, "normal");
  expectWords(&StatusBarData::getImageTypeFromString, &StatusBarData::getStringOfImageType,
              {"none", "spinner", "pause"}, "none");
  expectWords(&Tray::getIconTypeFromString, &Tray::getStringOfIconType,
              {"info", "warning", "error", "app"}, "info");
}

TEST(Records, AnAlertTravelsButItsTitleIsNotReadBack) {
  AlertData alert;
  alert.showIcon = true;
  alert.alertText = "a < b & c";
  alert.onActionMessage = "Retry";
  alert.context = "c";
  alert.okText = "ok";
  alert.cancelText = "no";
  alert.actionReceiverClientInfo = kClient;
  expectTravelsAs(alert,
                  "<AlertData><showIcon>true</showIcon><iconType>panel</iconType><titleText/>"
                  "<alertText>a &lt; b &amp; c</alertText><isModal>false</isModal>"
                  "<onActionMessage>Retry</onActionMessage><context>c</context><okText>ok</okText>"
                  "<cancelText>no</cancelText><visibilityState>no_network</visibilityState>" +
                      kClientXml + "</AlertData>");

  alert.titleText = "Title";
  EXPECT_THAT(markupOf(alert), HasSubstr("<titleText>Title</titleText>"));
  EXPECT_EQ(AlertData(alert.toXmlString()).titleText, "");
}

TEST(Records, AListAlertTravelsWithItsRows) {
  AlertWithListData alert;
  EXPECT_THAT(markupOf(alert), HasSubstr("<messages/></AlertWithList>"));
  alert.title = "t";
  alert.tertiatyButtonText = "third";
  alert.actionReceiverClientInfo = kClient;
  alert.addMessageDetails({"h", "s", "l", "c", "m", AlertWithListData::AlertTextIcon::Warning});
  alert.addMessageDetails({});
  expectTravelsAs(
      alert,
      "<AlertWithList><type>modal</type><title>t</title><heading/><subHeading/><picture/>"
      "<linkText/><iconType>AppsError</iconType><onActionMessage/>"
      "<sendViaMainThread>false</sendViaMainThread><context/>" +
          kClientXml +
          "<okText/><cancelText/><tertiatyButtonText>third</tertiatyButtonText><messages>"
          "<message><heading>h</heading><subHeading>s</subHeading><linkText>l</linkText>"
          "<iconType>warning</iconType><context>c</context><onActionMessage>m</onActionMessage>"
          "</message><message><heading/><subHeading/><linkText/><iconType>none</iconType>"
          "<context/><onActionMessage/></message></messages></AlertWithList>");
}

TEST(Records, ARowKeepsItsDefaultIconOnlyWithoutTheElement) {
  using Row = AlertWithListData::MessageDetails;
  const AlertWithListData alert(
      "<AlertWithList><message/><messages>"
      "<message><heading>1</heading><heading>2</heading><other/></message>"
      "<message><iconType/></message></messages></AlertWithList>");
  EXPECT_THAT(
      alert.messages,
      ElementsAre(Row{.heading = "1"}, Row{.iconType = AlertWithListData::AlertTextIcon::Warning}));
}

TEST(Records, TheSmallOnesTravelWithTheirDefaults) {
  expectTravelsAs(DockData(), "<Dock><showCount>true</showCount><count>0</count></Dock>");
  expectTravelsAs(PinData(), "<PinData><type>none</type><index>-1</index></PinData>");
  expectTravelsAs(NotificationIconData(),
                  "<NotificationIconData><iconType>normal</iconType><showCount>false</showCount>"
                  "<count>0</count></NotificationIconData>");
}

TEST(Records, AMissingElementReadsAsAnEmptyOne) {
  const DockData dock("<Dock><count> 42abc</count></Dock>");
  EXPECT_FALSE(dock.showCount);
  EXPECT_EQ(dock.count, 42);
  EXPECT_EQ(PinData("<PinData><type>error</type></PinData>").index, 0);
}

TEST(Records, OnlyTheClientIsReadUnderAnotherRoot) {
  StatusBarData expected;
  expected.actionReceiverClientInfo = kClient;
  EXPECT_EQ(
      StatusBarData("<StatusBarData><message>m</message><x>" + kClientXml + "</x></StatusBarData>"),
      expected);
}

TEST(Records, AStatusBarTravelsButItsTextActionReadsAsNone) {
  using Action = StatusBarData::ActionType;
  StatusBarData bar;
  bar.message = "m";
  bar.progress = "5%";
  bar.actionType = Action::Resume;
  bar.actionReceiverClientInfo = kClient;
  expectTravelsAs(
      bar,
      "<StatusBar><message>m</message><progress>5%</progress><actionText/>"
      "<imageType>none</imageType><actionType>resume</actionType><onActionMessage/><context/>" +
          kClientXml + "</StatusBar>");

  EXPECT_EQ(bar.getStringOfActionType(Action::None), "none");
  EXPECT_EQ(bar.getStringOfActionType(Action::Text), "text");
  EXPECT_EQ(bar.getActionTypeFromString("text"), Action::None);
  EXPECT_EQ(bar.getActionTypeFromString("pause"), Action::Pause);
}

TEST(Records, AHeaderBarWritesItsFreeEntriesFirstAndReadsEveryElementAsOne) {
  HeaderBarData bar;
  EXPECT_FALSE(bar.hasActionReceiver());
  bar.dataMap = {{"z", "1"}, {"actionMessage", "Go"}, {"not a name", "2"}};
  bar.headerBarState = 3;
  bar.color = -7;
  EXPECT_TRUE(bar.hasActionReceiver());
  EXPECT_EQ(markupOf(bar),
            "<HeaderBar><actionMessage>Go</actionMessage><z>1</z><progress/>"
            "<showButton>false</showButton><buttonText/><glowIcon>false</glowIcon>"
            "<color>-7</color><headerBarState>3</headerBarState></HeaderBar>");
  EXPECT_EQ(HeaderBarData(bar.toXmlString()).headerBarState, 3);

  const HeaderBarData read("<HeaderBar><headerBarState>01</headerBarState><a>1</a></HeaderBar>");
  EXPECT_EQ(read.headerBarState, 0);
  EXPECT_THAT(read.dataMap, ElementsAre(Pair("a", "1"), Pair("headerBarState", "01")));
}

TEST(Records, ATrayNotificationTravelsWithADocumentAsItsContext) {
  TrayNotificationData notification;
  notification.title = "t";
  notification.message = "m";
  notification.context = "<data>\n</data>\n";
  notification.actionReceiverClientInfo = kClient;
  expectTravelsAs(
      notification,
      "<TrayNotificationData><iconType>info</iconType><title>t</title><message>m</message>"
      "<notificationID/><activityRequired>false</activityRequired><onActionMessage/>"
      "<context>&lt;data&gt;\n&lt;/data&gt;\n</context>"
      "<contextHasLocalizationInfo>false</contextHasLocalizationInfo>" +
          kClientXml + "</TrayNotificationData>");
}

TEST(Records, OnlyTheActivityFlagIsReadInCapitals) {
  const TrayNotificationData notification(
      "<TrayNotificationData><activityRequired>TRUE</activityRequired>"
      "<contextHasLocalizationInfo>TRUE</contextHasLocalizationInfo></TrayNotificationData>");
  EXPECT_TRUE(notification.activityRequired);
  EXPECT_FALSE(notification.contextHasLocalizationInfo);
}

}  // namespace
