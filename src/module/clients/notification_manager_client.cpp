#include "module/clients/notification_manager_client.h"

#include "module/frame/host_components.h"

std::string NotificationManagerClient::sendMessageToTrayNotificationManager(
    const std::string& message, const std::string& xmlData, bool isAsync) {
  return send(message, xmlData, isAsync, /*mainThread=*/false);
}

std::string NotificationManagerClient::showTrayNotification(TrayNotificationData& record,
                                                            bool isAsync, bool mainThread) {
  ActionReceiverClientInfo& receiver = record.actionReceiverClientInfo;
  if (receiver.id.empty()) receiver.id = identity.sourceID;
  if (receiver.version.empty()) receiver.version = identity.sourceVersion;
  if (receiver.instanceId.empty()) receiver.instanceId = identity.sourceInstanceID;
  return send("ShowTrayNotification", record.toXmlString(), isAsync, mainThread);
}

std::string NotificationManagerClient::removeTrayNotification(const std::string& notificationID,
                                                              bool isAsync, bool mainThread) {
  return send("RemoveTrayNotification", notificationID, isAsync, mainThread);
}

std::string NotificationManagerClient::send(const std::string& message, const std::string& xmlData,
                                            bool isAsync, bool mainThread) {
  MessageObject request = identity.newRequest(targetTypes::kApplet, message, xmlData);
  request.targetID = applets::kTrayNotifications;
  request.targetVersion = applets::kVersion;
  request.isAsync = isAsync;
  request.mainThread = mainThread;
  return gateway->sendMessage(request);
}
