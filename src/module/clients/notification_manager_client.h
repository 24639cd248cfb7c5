#pragma once

#include <string>
#include <utility>

#include "module/clients/client_identity.h"
#include "module/frame/external_gateway_base.h"
#include "module/records/tray_notification_data.h"

using NotificationManagerClientInfo = ClientIdentity;

/// The client of the host's tray-notification component. The notification manager owns it, and any
/// thread may call it. Every request returns the host's reply.
class NotificationManagerClient {
 public:
  NotificationManagerClient(ExternalGatewayBase* gateway, NotificationManagerClientInfo info)
      : gateway(gateway), identity(std::move(info)) {}

  std::string sendMessageToTrayNotificationManager(const std::string& message,
                                                   const std::string& xmlData, bool isAsync);
  /// First writes the client's identity into those fields of the record's receiver that are empty.
  std::string showTrayNotification(TrayNotificationData& record, bool isAsync, bool mainThread);
  std::string removeTrayNotification(const std::string& notificationID, bool isAsync,
                                     bool mainThread);

 private:
  std::string send(const std::string& message, const std::string& xmlData, bool isAsync,
                   bool mainThread);

  ExternalGatewayBase* const gateway;
  const ClientIdentity identity;
};
