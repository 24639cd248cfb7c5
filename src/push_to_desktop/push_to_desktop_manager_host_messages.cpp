// What the host tells every module.

#include <cstdint>
#include <optional>
#include <utility>

#include "module/core/host_messages.h"
#include "module/core/notification_manager.h"
#include "module/frame/module_log.h"
#include "push_to_desktop/element_documents.h"
#include "push_to_desktop/local_time.h"
#include "push_to_desktop/protocol.h"
#include "push_to_desktop/push_to_desktop_manager.h"
#include "utility/strings/string_utils.h"
#include "utility/xml_parser.h"

using TAVOUtils::AutoAcquireCriticalSection;
using TAVOUtils::XMLParser;

namespace {

constexpr ModuleLog kLog("NotificationManager");

/// The data of the last enabled feature entry for the asset server; nothing without such an entry.
std::optional<std::string> announcedAssetServer(const std::string& userContext) {
  XMLParser document;
  if (!document.initWithXMLString(userContext)) return std::nullopt;
  std::optional<std::string> url;
  for (void* entry : document.nodesForXQuery("//feature-response/feature-entry")) {
    auto attributes = document.getAttrsMapOfNode(entry);
    if (attributes["id"] != p2d::kAssetServerFeatureKey || attributes["state"] != "ENABLED") {
      continue;
    }
    auto children = document.getMapFromNode(entry);
    if (!children.empty()) url = children["data"];
  }
  return url;
}

std::map<std::string, std::string> readClouds(const XMLParser& document) {
  std::map<std::string, std::string> clouds;
  for (const XMLParser& cloud : p2d::elementsAsDocuments(document, "//clouds/cloud")) {
    std::string id;
    std::string url;
    if (cloud.stringValueForXQuery("//id", id) &&
        cloud.stringValueForXQuery("//assetStorageUri", url)) {
      clouds[id] = url;
    }
  }
  return clouds;
}

}  // namespace

bool PushToDesktopManager::processIncomingMessage(const std::string& name,
                                                  const std::string& data) {
  if (name == hostMessages::kOnOSTrayAction) return handleTrayClick(data);
  if (name == hostMessages::kTimestampDrift) return takeTimestampDrift(data);

  if (name == hostMessages::kUserContextData) {
    takeUserContext(data);
  } else if (name == hostMessages::kSignInComplete) {
    kLog.trace("PushToDesktopManager::Message_SignInComplete");
    signIn();
  } else if (name == hostMessages::kSignedOut) {
    kLog.trace("PushToDesktopManager::Message_SignedOut");
    stopProcessing();
  } else if (name == hostMessages::kSigningOut) {
    kLog.trace("PushToDesktopManager::Message_SigningOut");
    stopProcessing();
  } else if (name == hostMessages::kNoNetworkErrorRetry) {
    kLog.trace("PushToDesktopManager::Message_P2DNoNetworkErrorRetry");
    resumeProcessing();
  } else if (name == hostMessages::kNoNetworkErrorRetryCancel) {
    kLog.trace("PushToDesktopManager::Message_P2DNoNetworkErrorRetryCancel");
    resumeProcessing();
  } else if (name == hostMessages::kProxyCredentialsUpdated) {
    kLog.trace("PushToDesktopManager::Message_ProxyCredentialsUpdated");
    resumeProcessing();
  } else if (name == hostMessages::kUpdateCloudList) {
    kLog.trace("PushToDesktopManager::Message_UpdateCloudList");
    updateCloudListWithIds(data);
  }
  return true;
}

void PushToDesktopManager::takeUserContext(const std::string& xml) {
  const auto announced = announcedAssetServer(xml);
  std::string url;
  {
    const AutoAcquireCriticalSection guard(sharedDataLock);
    if (announced) assetServerUrl = *announced;
    if (assetServerUrl.empty()) assetServerUrl = defaultAssetServerUrl;
    url = assetServerUrl;
  }
  kLog.trace("Using P2DAssetsServerURL is %s", url);
}

void PushToDesktopManager::signIn() {
  NotificationManager& manager = *NotificationManager::GetInstance();
  const std::uint64_t stops = stopsBegun;
  std::string reply;
  manager.getContainerClient()->getProfileDataXml(reply);
  XMLParser profile;
  const bool hasProfile = profile.initWithXMLString(reply);
  manager.setUserID(hasProfile ? profile.stringValueOrEmpty("//profileData/UserID") : "");
  manager.setDeviceId(hasProfile ? profile.stringValueOrEmpty("//profileData/PMVGuid") : "");
  // The host signed out from inside the request, so nobody is signed in.
  if (stopsBegun != stops) return;
  startProcessing(stops);
}

bool PushToDesktopManager::handleTrayClick(const std::string& moduleData) {
  kLog.trace("PushToDesktopManager::Message_onOSTrayAction");
  XMLParser document;
  std::string id;
  if (!document.initWithXMLString(moduleData) ||
      !document.stringValueForXQuery("//notificationID", id)) {
    return true;
  }
  // Not under the main lock, which the worker holds for the whole notification in hand: the map
  // shares the object for the length of the call.
  const Notification notification = findNotification(id);
  return !notification || notification->handleOSNotificationClick(moduleData);
}

bool PushToDesktopManager::takeTimestampDrift(const std::string& xml) {
  kLog.debug("PushToDesktopManager::Received Message_TimestampDrift....%s", xml);
  XMLParser document;
  if (!document.initWithXMLString(xml)) return false;
  const long long drift = StringUtils::NativeStringToLong(document.stringValueOrEmpty("//value"));
  const long long machineTime = p2d::localTime();
  // Unsigned, because no drift can make that overflow.
  const auto serverTime = static_cast<std::int64_t>(static_cast<std::uint64_t>(drift) +
                                                    static_cast<std::uint64_t>(machineTime));
  NotificationManager::GetInstance()->setLatestServerTime(serverTime);
  kLog.trace("MachineTime when drift received : %s, ActualTime when drift received : %s",
             std::to_string(machineTime), std::to_string(serverTime));
  return true;
}

bool PushToDesktopManager::updateCloudListWithIds(const std::string& xml) {
  kLog.info("PushToDesktopManager::updateCloudListWithIds");
  XMLParser document;
  std::map<std::string, std::string> clouds;
  if (document.initWithXMLString(xml)) {
    clouds = readClouds(document);
  } else {
    kLog.error("Failed to parse Notification : %s", xml);
  }
  const AutoAcquireCriticalSection guard(sharedDataLock);
  cloudList = std::move(clouds);
  return document.isInitialized();
}
