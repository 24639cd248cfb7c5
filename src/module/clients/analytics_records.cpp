#include "module/clients/analytics_records.h"

#include "utility/xml_builder.h"

namespace Analytics {
namespace {

bool assignUnlessEmpty(std::string& out, std::string document) {
  if (document.empty()) return false;
  out = std::move(document);
  return true;
}

}  // namespace

bool WBLEvent::addEventAttribute(const char* name, const char* value) {
  if (!name || !value) return false;
  params.emplace_back(name, value);
  return true;
}

bool WBLEvent::toXMLString(std::string& out) const {
  TAVOUtils::XmlBuilder document("event");
  const TAVOUtils::XmlElement root = document.root();
  root.add("eventCode", eventCode);
  root.addUnlessEmpty("eventSubCode", eventSubCode);
  root.addUnlessEmpty("userGuid", userGuid);
  root.addUnlessEmpty("eventReqActionCode", eventReqActionCode);
  root.addUnlessEmpty("userTID", userTID);
  root.addUnlessEmpty("blob", blob);
  const TAVOUtils::XmlElement paramData = root.add("eventParamData");
  for (const auto& [name, value] : params) {
    paramData.add("eventParam", value).setAttribute("name", name);
  }
  return assignUnlessEmpty(out, document.toString());
}

bool ClientAppDescriptor::toXMLString(std::string& out) const {
  return assignUnlessEmpty(
      out, TAVOUtils::buildXml("ClientAppDescriptor", {{"clientAppName", clientAppName},
                                                       {"clientAppVersion", clientAppVersion},
                                                       {"wblPrefix", wblPrefix}}));
}

}  // namespace Analytics
