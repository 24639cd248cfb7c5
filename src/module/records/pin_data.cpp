#include "module/records/pin_data.h"

#include "module/records/record_xml.h"
#include "module/records/word_table.h"

namespace {

using records::Word;
using records::WordTable;
using PinType = PinData::PinType;

constexpr const char* kRoot = "PinData";

constexpr WordTable kTypes{
    Word{PinType::None, "none"},
    Word{PinType::Error, "error"},
};

constexpr auto kFields = [](auto& pin, const auto& field) {
  field("type", pin.type, kTypes);
  field("index", pin.index);
};

}  // namespace

PinData::PinData(const std::string& xml) {
  records::read(*this, kRoot, kFields, xml);
}

std::string PinData::toXmlString() const {
  return records::write(*this, kRoot, kFields);
}

PinType PinData::getPinTypeFromString(const std::string& word) const {
  return kTypes.valueOf(word);
}

std::string PinData::getStringOfPinType(PinType value) const {
  return kTypes.textOf(value);
}
