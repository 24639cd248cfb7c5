#include "module/records/alert_data.h"

#include "module/records/record_xml.h"
#include "module/records/word_table.h"

namespace {

using records::Word;
using records::WordTable;
using AlertIconType = AlertData::AlertIconType;
using ScrimType = AlertData::ScrimType;

constexpr const char* kRoot = "AlertData";

constexpr WordTable kIcons{
    Word{AlertIconType::Panel, "panel"},
    Word{AlertIconType::Warn, "warn"},
};

constexpr WordTable kScrims{
    Word{ScrimType::NoNetwork, "no_network"},
    Word{ScrimType::Modal, "modal"},
    Word{ScrimType::HideModal, "hide_modal"},
    Word{ScrimType::HideNoNetwork, "hide_no_network"},
    Word{ScrimType::SignIn, "signin"},
    Word{ScrimType::Generic, "generic"},
    Word{ScrimType::NoNetworkRetryAfter, "no_network_retryafter"},
};

constexpr auto kFields = [](auto& alert, const auto& field) {
  field("showIcon", alert.showIcon);
  field("iconType", alert.iconType, kIcons);
  field.writeOnly("titleText", alert.titleText);
  field("alertText", alert.alertText);
  field("isModal", alert.isModal);
  field("onActionMessage", alert.onActionMessage);
  field("context", alert.context);
  field("okText", alert.okText);
  field("cancelText", alert.cancelText);
  field("visibilityState", alert.visibilityState, kScrims);
  field(alert.actionReceiverClientInfo);
};

}  // namespace

AlertData::AlertData(const std::string& xml) {
  records::read(*this, kRoot, kFields, xml);
}

std::string AlertData::toXmlString() const {
  return records::write(*this, kRoot, kFields);
}

AlertIconType AlertData::getAlertIconTypeFromString(const std::string& word) const {
  return kIcons.valueOf(word);
}

std::string AlertData::getStringOfAlertIconType(AlertIconType value) const {
  return kIcons.textOf(value);
}

ScrimType AlertData::getScrimTypeFromString(const std::string& word) const {
  return kScrims.valueOf(word);
}

std::string AlertData::getStringOfScrimType(ScrimType value) const {
  return kScrims.textOf(value);
}
