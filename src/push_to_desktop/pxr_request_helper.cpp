#include "push_to_desktop/pxr_request_helper.h"

#include "utility/xml_builder.h"

using TAVOUtils::XmlBuilder;
using TAVOUtils::XmlElement;

bool PXRRequestHelper::createRegisterUnregisterObserversRequest(
    std::string& out, const std::vector<std::pair<std::string, std::string>>& observers,
    const std::string& ns) const {
  if (ns.empty()) return false;
  XmlBuilder body("data");
  for (const auto& [type, subtype] : observers) {
    const XmlElement observer = body.root().add("observersList");
    observer.add("type", type);
    observer.add("subtype", subtype);
  }
  body.root().add("namespace", ns);
  out = body.toString();
  return true;
}

bool PXRRequestHelper::createGetNotificationsRequest(
    std::string& out, const std::string& ns, const std::string& timestamp,
    const std::string& requestContext, const std::string& type, const std::string& subtype,
    const std::string& state, const std::string& pinned) const {
  if (ns.empty()) return false;
  XmlBuilder body("data");
  const XmlElement root = body.root();
  root.addUnlessEmpty("timestamp", timestamp);
  root.addUnlessEmpty("type", type);
  root.addUnlessEmpty("subtype", subtype);
  root.addUnlessEmpty("state", state);
  root.addUnlessEmpty("pinned", pinned);
  root.addUnlessEmpty("requestContext", requestContext);
  root.add("namespace", ns);
  out = body.toString();
  return true;
}

bool PXRRequestHelper::createPostUpdateNotificationsRequest(
    std::string& out, const std::string& content, const std::string& target, const std::string& ns,
    const std::string& requestContext) const {
  if (content.empty()) return false;
  XmlBuilder body("data");
  body.root().add("target", target);
  body.root().add("content", content);
  if (!ns.empty()) {
    const XmlElement additionalInfo = body.root().add("additionalInfo");
    additionalInfo.addUnlessEmpty("requestContext", requestContext);
    additionalInfo.add("namespace", ns);
  }
  out = body.toString();
  return true;
}
