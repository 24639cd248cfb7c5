#include "module/records/dock_data.h"

#include "module/records/record_xml.h"

namespace {

constexpr const char* kRoot = "Dock";

constexpr auto kFields = [](auto& dock, const auto& field) {
  field("showCount", dock.showCount);
  field("count", dock.count);
};

}  // namespace

DockData::DockData(const std::string& xml) {
  records::read(*this, kRoot, kFields, xml);
}

std::string DockData::toXmlString() const {
  return records::write(*this, kRoot, kFields);
}
