#include "module/records/status_bar_data.h"

#include "module/records/record_xml.h"
#include "module/records/word_table.h"

namespace {

using records::Word;
using records::WordTable;
using ImageType = StatusBarData::ImageType;
using ActionType = StatusBarData::ActionType;

constexpr const char* kRoot = "StatusBar";

constexpr WordTable kImages{
    Word{ImageType::None, "none"},
    Word{ImageType::Spinner, "spinner"},
    Word{ImageType::Pause, "pause"},
};

constexpr WordTable kActions{
    Word{ActionType::None, "none"},
    Word{ActionType::Pause, "pause"},
    Word{ActionType::Resume, "resume"},
    // "text" is read by the first of these and written by the second.
    Word{ActionType::None, "text"},
    Word{ActionType::Text, "text"},
};

constexpr auto kFields = [](auto& bar, const auto& field) {
  field("message", bar.message);
  field("progress", bar.progress);
  field("actionText", bar.actionText);
  field("imageType", bar.imageType, kImages);
  field("actionType", bar.actionType, kActions);
  field("onActionMessage", bar.onActionMessage);
  field("context", bar.context);
  field(bar.actionReceiverClientInfo);
};

}  // namespace

StatusBarData::StatusBarData(const std::string& xml) {
  records::read(*this, kRoot, kFields, xml);
}

std::string StatusBarData::toXmlString() const {
  return records::write(*this, kRoot, kFields);
}

ImageType StatusBarData::getImageTypeFromString(const std::string& word) const {
  return kImages.valueOf(word);
}

std::string StatusBarData::getStringOfImageType(ImageType value) const {
  return kImages.textOf(value);
}

ActionType StatusBarData::getActionTypeFromString(const std::string& word) const {
  return kActions.valueOf(word);
}

std::string StatusBarData::getStringOfActionType(ActionType value) const {
  return kActions.textOf(value);
}
