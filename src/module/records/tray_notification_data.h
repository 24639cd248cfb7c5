#pragma once

#include <string>

#include "module/records/action_receiver_client_info.h"

/// A notification that the host shows in the system's notification area. A plain value.
class TrayNotificationData {
 public:
  enum class NotificationIconType { Info, Warning, Error, App };

  TrayNotificationData() = default;
  explicit TrayNotificationData(const std::string& xml);
  std::string toXmlString() const;

  NotificationIconType getIconTypeFromString(const std::string& word) const;
  std::string getStringOfIconType(NotificationIconType value) const;

  NotificationIconType iconType = NotificationIconType::Info;
  std::string message;
  std::string title;
  std::string notificationID;
  bool activityRequired = false;
  std::string onActionMessage;
  std::string context;
  ActionReceiverClientInfo actionReceiverClientInfo;
  bool contextHasLocalizationInfo = false;
};
