#include "module/records/notification_icon_data.h"

#include "module/records/record_xml.h"
#include "module/records/word_table.h"

namespace {

using records::Word;
using records::WordTable;
using NotificationIconType = NotificationIconData::NotificationIconType;

constexpr const char* kRoot = "NotificationIconData";

constexpr WordTable kIcons{
    Word{NotificationIconType::Normal, "normal"},
    Word{NotificationIconType::Sync, "sync"},
    Word{NotificationIconType::SyncError, "syncerror"},
    Word{NotificationIconType::Badge, "badge"},
    Word{NotificationIconType::SyncPaused, "syncpaused"},
    Word{NotificationIconType::Offline, "offline"},
};

constexpr auto kFields = [](auto& icon, const auto& field) {
  field("iconType", icon.iconType, kIcons);
  field("showCount", icon.showCount);
  field("count", icon.count);
};

}  // namespace

NotificationIconData::NotificationIconData(const std::string& xml) {
  records::read(*this, kRoot, kFields, xml);
}

std::string NotificationIconData::toXmlString() const {
  return records::write(*this, kRoot, kFields);
}

NotificationIconType NotificationIconData::getIconTypeFromString(const std::string& word) const {
  return kIcons.valueOf(word);
}

std::string NotificationIconData::getStringOfIconType(NotificationIconType value) const {
  return kIcons.textOf(value);
}
