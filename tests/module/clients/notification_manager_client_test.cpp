#include "module/clients/notification_manager_client.h"

#include "module/hosted_test.h"
#include "module/records/record_comparison.h"

using support::flattened;
using testing::ElementsAre;

namespace {

class Tray : public HostedTest {
 protected:
  NotificationManagerClient tray{&gateway, {"id", "2", "1"}};
};

TEST_F(Tray, FillsOnlyTheEmptyFieldsOfTheReceiver) {
  host.setReply("ShowTrayNotification", "shown");
  TrayNotificationData record;
  record.actionReceiverClientInfo.id = "X";
  EXPECT_EQ(tray.showTrayNotification(record, /*isAsync=*/true, /*mainThread=*/false), "shown");
  EXPECT_EQ(record.actionReceiverClientInfo, (ActionReceiverClientInfo{"X", "2", "1"}));
  tray.removeTrayNotification("t7", /*isAsync=*/false, /*mainThread=*/true);

  const std::string route = "id/2/1 > Applet TrayNotificationManager_CoreExt/1.0/ ";
  EXPECT_THAT(takeRequests(),
              ElementsAre(route + "async ShowTrayNotification: " + flattened(record.toXmlString()),
                          route + "main RemoveTrayNotification: t7"));
}

}  // namespace
