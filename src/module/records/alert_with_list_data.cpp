#include "module/records/alert_with_list_data.h"

#include "module/records/record_xml.h"
#include "module/records/word_table.h"

namespace {

using records::Word;
using records::WordTable;
using AlertType = AlertWithListData::AlertType;
using AlertWithListIconType = AlertWithListData::AlertWithListIconType;
using AlertTextIcon = AlertWithListData::AlertTextIcon;

constexpr WordTable kTypes{
    Word{AlertType::Modal, "modal"},
    Word{AlertType::Float, "float"},
    Word{AlertType::ModalNoTitle, "modal_noTitle"},
    Word{AlertType::ModalNoTitleFloat, "modal_noTitle_float"},
};

constexpr WordTable kIcons{
    Word{AlertWithListIconType::AppsError, "AppsError"},
    Word{AlertWithListIconType::FontsError, "FontsError"},
    Word{AlertWithListIconType::FilesError, "FilesError"},
    Word{AlertWithListIconType::App, "App"},
};

constexpr WordTable kRowIcons{
    Word{AlertTextIcon::Warning, "warning"},
    Word{AlertTextIcon::None, "none"},
};

constexpr auto kFields = [](auto& alert, const auto& field) {
  field("type", alert.type, kTypes);
  field("title", alert.title);
  field("heading", alert.heading);
  field("subHeading", alert.subHeading);
  field("picture", alert.picture);
  field("linkText", alert.linkText);
  field("iconType", alert.iconType, kIcons);
  field("onActionMessage", alert.onActionMessage);
  field("sendViaMainThread", alert.sendViaMainThread);
  field("context", alert.context);
  field(alert.actionReceiverClientInfo);
  field("okText", alert.okText);
  field("cancelText", alert.cancelText);
  field("tertiatyButtonText", alert.tertiatyButtonText);
};

constexpr auto kRowFields = [](auto& row, const auto& field) {
  field("heading", row.heading);
  field("subHeading", row.subHeading);
  field("linkText", row.linkText);
  field("iconType", row.iconType, kRowIcons);
  field("context", row.context);
  field("onActionMessage", row.onActionMessage);
};

/// Sets the fields of a row. Unlike those of a record, each keeps its default when its element is
/// missing.
struct RowReader {
  void operator()(const char* name, std::string& text) const {
    if (texts.contains(name)) text = texts.at(name);
  }

  void operator()(const char* name, auto& value, const auto& words) const {
    if (texts.contains(name)) value = words.valueOf(texts.at(name));
  }

  TAVOUtils::XMLParser::StringMap texts;
};

}  // namespace

AlertWithListData::AlertWithListData(const std::string& xml) {
  TAVOUtils::XMLParser parser;
  if (!parser.initWithXMLString(xml)) return;
  kFields(*this, records::FieldReader(parser, "/AlertWithList"));
  for (void* row : parser.nodesForXQuery("/AlertWithList/messages/message")) {
    kRowFields(messages.emplace_back(), RowReader{parser.getMapFromNode(row)});
  }
}

std::string AlertWithListData::toXmlString() const {
  TAVOUtils::XmlBuilder document("AlertWithList");
  kFields(*this, records::FieldWriter(document.root()));
  const auto list = document.root().add("messages");
  for (const auto& row : messages) kRowFields(row, records::FieldWriter(list.add("message")));
  return document.toString();
}

AlertType AlertWithListData::getAlertTypeFromString(const std::string& word) const {
  return kTypes.valueOf(word);
}

std::string AlertWithListData::getStringOfAlertType(AlertType value) const {
  return kTypes.textOf(value);
}

AlertWithListIconType AlertWithListData::getIconTypeFromString(const std::string& word) const {
  return kIcons.valueOf(word);
}

std::string AlertWithListData::getStringOfIconType(AlertWithListIconType value) const {
  return kIcons.textOf(value);
}

AlertTextIcon AlertWithListData::getIconTextTypeFromString(const std::string& word) const {
  return kRowIcons.valueOf(word);
}

std::string AlertWithListData::getStringOfIconTextType(AlertTextIcon value) const {
  return kRowIcons.textOf(value);
}
