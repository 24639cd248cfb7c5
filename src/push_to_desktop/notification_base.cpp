#include "push_to_desktop/notification_base.h"

#include "module/frame/module_log.h"
#include "push_to_desktop/protocol.h"
#include "utility/xml_parser.h"

namespace {

constexpr ModuleLog kLog("NotificationManager");

}  // namespace

bool NotificationBase::parseNotification(const std::string& xml) {
  TAVOUtils::XMLParser envelope;
  if (!envelope.initWithXMLString(xml)) {
    kLog.error("Failed to parse Notification : %s", xml);
    return false;
  }
  if (!envelope.stringValueForXQuery("/notification/notification-id", notificationId)) {
    kLog.error("failed to get notification id from notification.. %s", xml);
    return false;
  }
  if (!envelope.stringValueForXQuery("/notification/type", type)) {
    kLog.error("failed to get notification type from notification.. %s", xml);
    return false;
  }
  if (!envelope.stringValueForXQuery("/notification/sub-type", subType)) {
    kLog.error("failed to get notification subtype from notification.. %s", xml);
    return false;
  }

  std::string receivedState = p2d::kStateNew;
  envelope.stringValueForXQuery("/notification/state", receivedState);
  takeState(receivedState);

  if (!envelope.stringValueForXQuery("/notification/timestamp", timestamp)) {
    kLog.error("No timestamp found. ignoring the notification.. %s", notificationId);
    return false;
  }
  return true;
}

bool NotificationBase::setValueForKey(const std::string& key, const std::string& value) {
  if (key.empty()) return false;
  properties[key] = value;
  return true;
}

bool NotificationBase::getValueForKey(const std::string& key, std::string& value) const {
  const auto property = properties.find(key);
  if (property == properties.end()) return false;
  value = property->second;
  return true;
}

void NotificationBase::markExpired() {
  state = p2d::kStateExpired;
}

void NotificationBase::takeState(const std::string& received) {
  if (state == p2d::kStateExpired) {
    kLog.debug("notification state already expired. ignoring state... %s", notificationId);
    return;
  }
  if (state == p2d::kStateComplete) {
    kLog.debug("received complete state for id: %s, type : %s, subtype : %s", notificationId, type,
               subType);
    if (received != p2d::kStateExpired) return;
    kLog.debug(
        "case where notification state was complete earlier, and we received expired state... %s",
        notificationId);
  }
  state = received;
}
