#include "module/records/tray_notification_data.h"

#include "module/flag_word.h"
#include "module/records/record_xml.h"
#include "module/records/word_table.h"
#include "utility/strings/string_utils.h"

namespace {

using records::Word;
using records::WordTable;
using NotificationIconType = TrayNotificationData::NotificationIconType;

constexpr const char* kRoot = "TrayNotificationData";

constexpr WordTable kIcons{
    Word{NotificationIconType::Info, "info"},
    Word{NotificationIconType::Warning, "warning"},
    Word{NotificationIconType::Error, "error"},
    Word{NotificationIconType::App, "app"},
};

/// The words of a flag that is read in capitals too.
struct AnyCaseFlag {
  static bool valueOf(const std::string& text) { return StringUtils::ToLower(text) == "true"; }
  static std::string textOf(bool flag) { return flagWord(flag); }
};

constexpr auto kFields = [](auto& notification, const auto& field) {
  field("iconType", notification.iconType, kIcons);
  field("title", notification.title);
  field("message", notification.message);
  field("notificationID", notification.notificationID);
  field("activityRequired", notification.activityRequired, AnyCaseFlag());
  field("onActionMessage", notification.onActionMessage);
  field("context", notification.context);
  field("contextHasLocalizationInfo", notification.contextHasLocalizationInfo);
  field(notification.actionReceiverClientInfo);
};

}  // namespace

TrayNotificationData::TrayNotificationData(const std::string& xml) {
  records::read(*this, kRoot, kFields, xml);
}

std::string TrayNotificationData::toXmlString() const {
  return records::write(*this, kRoot, kFields);
}

NotificationIconType TrayNotificationData::getIconTypeFromString(const std::string& word) const {
  return kIcons.valueOf(word);
}

std::string TrayNotificationData::getStringOfIconType(NotificationIconType value) const {
  return kIcons.textOf(value);
}
