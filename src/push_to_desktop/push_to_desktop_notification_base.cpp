#include "push_to_desktop/push_to_desktop_notification_base.h"

#include <json/reader.h>

#include "module/frame/module_log.h"
#include "utility/strings/string_utils.h"
#include "utility/xml_parser.h"

namespace {

constexpr ModuleLog kLog("NotificationManager");

}  // namespace

bool PushToDesktopNotificationBase::parseNotification(const std::string& xml) {
  TAVOUtils::XMLParser envelope;
  if (!NotificationBase::parseNotification(xml) || !envelope.initWithXMLString(xml)) return false;

  std::string json;
  if (!envelope.stringValueForXQuery("/notification/payload", json)) {
    kLog.error("failed to get payload from notification.. %s", xml);
    return false;
  }
  if (!parsePayload(json)) {
    kLog.error("failed to parse Json payload Lorvent Notification.. %s",
               StringUtils::UTF8ToNative(json));
    return false;
  }
  return true;
}

bool PushToDesktopNotificationBase::parsePayload(const std::string& json) {
  try {
    return Json::Reader(features).parse(json, payload, /*collectComments=*/true);
  } catch (const Json::Exception&) {
    // This is how the reader refuses deep nesting.
    return false;
  }
}
