#include "module/clients/container_records.h"

#include "utility/xml_builder.h"
#include "utility/xml_parser.h"

bool ProxyCredentials::fromXmlString(const std::string& xml) {
  TAVOUtils::XMLParser parser;
  if (!parser.initWithXMLString(xml)) return false;
  parser.stringValueForXQuery("/proxy-preferences/proxy-user", userName);
  parser.stringValueForXQuery("/proxy-preferences/proxy-password", password);
  return true;
}

std::string KRDJumpUrlData::toXmlString() const {
  return TAVOUtils::buildXml("JumpUrlData", {{"clientId", clientId},
                                             {"redirectURI", redirectURI},
                                             {"scope", scope},
                                             {"responseType", responseType},
                                             {"proxyUserName", proxyUserName},
                                             {"proxyPassword", proxyPassword},
                                             {"errorHandlingEnabled", errorHandlingEnabled}});
}

std::string SelfUpdateData::toXmlString() const {
  TAVOUtils::XmlBuilder document("SelfUpdateData");
  const TAVOUtils::XmlElement rows = document.root().add("arguments");
  for (const auto& [key, value] : arguments) {
    const TAVOUtils::XmlElement row = rows.add("argument");
    row.add("key", key);
    row.add("value", value);
  }
  return document.toString();
}
