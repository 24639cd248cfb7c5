#include "module/clients/nm_analytics_manager.h"

#include "module/core/notification_manager.h"
#include "module/frame/host_components.h"
#include "module/frame/module_log.h"
#include "utility/localization_utils.h"
#include "utility/os_utils.h"
#include "utility/xml_parser.h"

using TAVOUtils::OSUtils;

namespace {

constexpr ModuleLog kLog("NotificationManager");

}  // namespace

void NMAnalyticsManager::initialize() {
  OSUtils::OSVersion version;
  OSUtils::GetCurrentOSVersion(version);
  OSUtils::GetOSVersionStringFromOSVersion(version, osVersion);
  os = "Mac";
  TAVOUtils::LocalizationUtils::GetOSLocale(osLang);

  TAVOUtils::XMLParser reply;
  if (reply.initWithXMLString(NotificationManager::GetInstance()->sendSyncMessageToApplet(
          applets::kContainerUI, applets::kVersion, "GetApplicationVersion", "<noxml/>"))) {
    reply.stringValueForXQuery("//version", appVersion);
  }
}

void NMAnalyticsManager::sendAnalyticsData(Analytics::WBLEvent& event) const {
  event.addEventAttribute("OS", os.c_str());
  event.addEventAttribute("OSVersion", osVersion.c_str());
  event.addEventAttribute("OS_Lang", osLang.c_str());
  std::string xml;
  event.toXMLString(xml);
  kLog.trace("Sending Analytics event for NotificationManager : %s", xml);
  NotificationManager::GetInstance()->sendSyncMessageToOWK("vexo.analytics.wbl.sendEvent", xml);
}

bool NMAnalyticsManager::getFeedtypeFromTypeSubtype(std::string& /*feedType*/,
                                                    std::string& /*feedSubType*/,
                                                    const std::string& /*type*/,
                                                    const std::string& /*subType*/) const {
  return true;
}
