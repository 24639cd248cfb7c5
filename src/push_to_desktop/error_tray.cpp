#include "push_to_desktop/error_tray.h"

#include "module/core/host_messages.h"
#include "module/core/notification_manager.h"
#include "module/records/tray_notification_data.h"
#include "push_to_desktop/protocol.h"
#include "utility/xml_builder.h"

namespace p2d {
namespace {

using TAVOUtils::XmlElement;

std::string buildContext(FailedStep step, const std::string& notificationId) {
  const bool isLaunch = step == FailedStep::Launch;
  TAVOUtils::XmlBuilder context("data");
  context.root().add("module", kModuleType);
  const XmlElement moduleData = context.root().add("moduleData");
  moduleData.add("notificationID", notificationId);
  const XmlElement errorData = moduleData.add("errorData");
  for (const char* number : {"1", "2"}) {
    const XmlElement error = errorData.add("error");
    error.add("errorCode", isLaunch ? "Error_Launch" : "Error_Download");
    error.add("context", number);
  }
  return isLaunch ? context.toCompactString() : context.toString();
}

}  // namespace

void showErrorInTray(FailedStep step, const std::string& text, const std::string& notificationId) {
  NotificationManager& manager = *NotificationManager::GetInstance();
  TrayNotificationData notification;
  notification.message = text;
  notification.title = manager.getDisplayData().osTrayTitle;
  notification.context = buildContext(step, notificationId);
  notification.onActionMessage = hostMessages::kOnOSTrayAction;
  manager.getNotificationManagerClient()->showTrayNotification(notification, /*isAsync=*/true,
                                                               /*mainThread=*/false);
}

}  // namespace p2d
