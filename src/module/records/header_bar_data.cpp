#include "module/records/header_bar_data.h"

#include "module/records/record_xml.h"
#include "module/records/word_table.h"

namespace {

using records::Word;
using records::WordTable;

constexpr WordTable kStates{
    Word{0, "0"},
    Word{1, "1"},
    Word{2, "2"},
    Word{3, "3"},
};

constexpr auto kFields = [](auto& bar, const auto& field) {
  field("progress", bar.progress);
  field("showButton", bar.showButton);
  field("buttonText", bar.buttonText);
  field("glowIcon", bar.glowIcon);
  field("color", bar.color);
  field("headerBarState", bar.headerBarState, kStates);
};

}  // namespace

HeaderBarData::HeaderBarData(const std::string& xml) {
  TAVOUtils::XMLParser parser;
  void* root = nullptr;
  if (!parser.initWithXMLString(xml) || !parser.getRootNode(root)) return;
  dataMap = parser.getMapFromNode(root);
  kFields(*this, records::FieldReader(parser, "/HeaderBar"));
}

std::string HeaderBarData::toXmlString() const {
  TAVOUtils::XmlBuilder document("HeaderBar");
  document.root().addAll(dataMap);
  kFields(*this, records::FieldWriter(document.root()));
  return document.toString();
}

const std::string& HeaderBarData::getData(const std::string& key) const {
  static const std::string kMissing;
  const auto entry = dataMap.find(key);
  return entry != dataMap.end() ? entry->second : kMissing;
}

bool HeaderBarData::hasActionReceiver() const {
  return !getData("actionMessage").empty();
}
