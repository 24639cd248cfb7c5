// The worker's loop, and the pipeline through which it takes each notification.

#include <atomic>
#include <chrono>
#include <stop_token>
#include <utility>

#include "module/core/notification_manager.h"
#include "module/frame/host_components.h"
#include "module/frame/module_log.h"
#include "module/frame/run_guarded.h"
#include "platform/clock.h"
#include "push_to_desktop/open_asset.h"
#include "push_to_desktop/protocol.h"
#include "push_to_desktop/push_to_desktop_manager.h"
#include "utility/scope_exit.h"
#include "utility/xml_parser.h"

using TAVOUtils::AutoAcquireCriticalSection;
using TAVOUtils::EventUtils;
using TAVOUtils::XMLParser;

namespace {

constexpr ModuleLog kLog("NotificationManager");

/// Between two messages, and between two looks at the paused flag.
constexpr std::chrono::milliseconds kRest{100};

/// True once the host exits without `finalize`. The libraries under the module are going away then,
/// so the worker starts nothing new, and what it leaves is fetched at the next sign-in.
bool isProcessExiting() {
  static std::atomic<bool> isExiting = false;
  static const TAVOUtils::ScopeExit noticeExit([] { isExiting = true; });
  return isExiting;
}

/// The XML of each element that has a timestamp, by that timestamp's text.
std::multimap<std::string, std::string> orderByTimestamp(const XMLParser& message,
                                                         const std::vector<void*>& elements) {
  std::multimap<std::string, std::string> ordered;
  for (void* element : elements) {
    const auto fields = message.getMapFromNode(element);
    std::string xml;
    if (fields.contains("timestamp") && message.getXMLStringOfNode(element, xml)) {
      ordered.emplace(fields.at("timestamp"), std::move(xml));
    }
  }
  return ordered;
}

/// What the pipeline knows of a notification before there is an object for it.
struct Heading {
  bool read(const std::string& xml) {
    XMLParser envelope;
    return envelope.initWithXMLString(xml) &&
           envelope.stringValueForXQuery("/notification/notification-id", id) &&
           envelope.stringValueForXQuery("/notification/type", type) &&
           envelope.stringValueForXQuery("/notification/sub-type", subType);
  }

  void log(tavo::PrintfFormat<std::string, std::string, std::string> step) const {
    kLog.info(step, type, subType, id);
  }

  std::string id;
  std::string type;
  std::string subType;
};

/// Empty when the notification does not answer.
std::string propertyOf(NotificationBase& notification, const char* name) {
  std::string value;
  return notification.getPropertyVal(name, value) ? value : "";
}

void sendAnalyticsEvent(NotificationBase& notification, const std::stop_token& stop) {
  const std::string launched = propertyOf(notification, p2d::kLaunchedTargetsProperty);
  const std::string desired = propertyOf(notification, p2d::kDesiredTargetsProperty);
  const std::string sourceId = propertyOf(notification, p2d::kSourceIdProperty);
  const std::string requestId = propertyOf(notification, p2d::kRequestIdProperty);
  kLog.trace(
      "Sending Analytics event : DESIRED_TARGETS_LIST : %s, TARGETS_LIST : %s, sourceID : %s, requestID : %s",
      desired, launched, sourceId, requestId);

  NotificationManager& manager = *NotificationManager::GetInstance();
  Analytics::WBLEvent event{.eventCode = "VEXO_HOME_YTM_P2D", .eventSubCode = "NULL_SUB_CODE"};
  if (!sourceId.empty()) event.addEventAttribute("VEXO_HOME_AssetSourceID", sourceId.c_str());
  event.addEventAttribute("VEXO_HOME_AssetID", requestId.c_str());
  event.addEventAttribute("VEXO_HOME_AssetLaunchApp", launched.c_str());
  event.addEventAttribute("VEXO_HOME_AssetDesiredApp", desired.c_str());
  event.addEventAttribute(
      "VEXO_Apps_UI_Hidden",
      manager.sendSyncMessageToContainer("IsPanelHidden", applets::kAppsPanel).c_str());
  // The host may have signed out from inside its answer.
  if (stop.stop_requested()) return;
  manager.getAnalyticsManager().sendAnalyticsData(event);
}

}  // namespace

void* PushToDesktopManager::WorkerThreadProc(void* module) {
  auto& self = *static_cast<PushToDesktopManager*>(module);
  while (self.CanContinueThread() && !isProcessExiting()) {
    runGuarded("WorkerThreadProc", [&] {
      if (self.IsThreadPaused() || self.handleNextMessage()) self.waitForWork();
    });
  }
  return nullptr;
}

bool PushToDesktopManager::handleNextMessage() {
  std::string message;
  XMLParser document;
  if (!queue.getMessageFromQueue(message) || !document.initWithXMLString(message)) return true;
  const std::vector<void*> elements = document.nodesForXQuery(p2d::kNotificationsQuery);

  for (const auto& notification : orderByTimestamp(document, elements)) {
    // After a stop the rest stay new on the server, and the next sign-in's fetch brings them.
    if (isProcessExiting() || !CanContinueThread()) return false;
    if (!runGuarded("parseNotification", [&] { parseNotification(notification.second); })) {
      // It may have paused the worker for a question that the user never got.
      resumeProcessing();
    } else if (p2d::waitsForUser(lastError)) {
      // The notifications before this one will be refused as repeats.
      queue.addMessageToQueueFront(message);
      break;
    }
  }
  return !elements.empty();
}

void PushToDesktopManager::waitForWork() {
  if (queue.getQueueSize() == 0) {
    if (EventUtils::WaitforEvent(wakeUp.get(), EventUtils::kForever) != EventUtils::kWaitFailed) {
      return;
    }
    kLog.warn("failure in WaitforEvent");
  }
  platform::Clock::sleepFor(kRest);
}

bool PushToDesktopManager::parseNotification(const std::string& xml) {
  lastError.clear();
  Heading heading;
  if (!heading.read(xml)) {
    kLog.error("Failed to parse Notification : %s", xml);
    return false;
  }

  const AutoAcquireCriticalSection guard(mainLock);
  heading.log(
      "NotificationsManager::parseNotification : processing notification : type: %s, subtype : %s, NotificationID : %s");
  if (getNotificationObject(heading.id)) {
    kLog.warn("NotificationsManager::parseNotification : NotificationObject existed earlier....");
    return false;
  }
  if (!p2d::isPush(heading.type, heading.subType)) return false;

  const Notification notification = createNotification();
  heading.log(
      "NotificationsManager::parseNotification : parsing notification : type: %s, subtype : %s, NotificationID : %s");
  if (!notification->parseNotification(xml)) {
    notification->getLastError(lastError);
    return false;
  }
  if (!isNewRequest(*notification)) return false;

  heading.log(
      "NotificationsManager::parseNotification : executing notification : type: %s, subtype : %s, NotificationID : %s");
  return carryOut(notification);
}

PushToDesktopManager::Notification PushToDesktopManager::createNotification() {
  auto notification = std::make_shared<P2DOpenAsset>();
  const AutoAcquireCriticalSection guard(sharedDataLock);
  notification->setValueForKey(p2d::kAssetServerKey, assetServerUrl);
  return notification;
}

bool PushToDesktopManager::isNewRequest(NotificationBase& notification) {
  const std::string requestId = propertyOf(notification, p2d::kRequestIdProperty);
  if (requestId.empty()) {
    kLog.warn("NotificationsManager::parseNotification : Unable to get request ID");
    return false;
  }
  if (handledRequestIds.contains(requestId)) {
    kLog.warn(
        "NotificationsManager::parseNotification : RequestID already exist. This request has already been handled earlier. Ignoring : %s",
        requestId);
    expire(notification);
    return false;
  }
  return true;
}

bool PushToDesktopManager::carryOut(const Notification& notification) {
  const std::string id = notification->getNotificationId();
  {
    const AutoAcquireCriticalSection guard(sharedDataLock);
    notifications[id] = notification;
  }

  const std::stop_token stop = stopToken();
  std::string error;
  if (!notification->execute()) notification->getLastError(error);
  // A sign-out from inside any of its requests leaves it as a broken-off download does.
  if (stop.stop_requested()) error = p2d::kStoppedError;
  // Nothing is recorded, so it is taken again: once the user has answered, or at the next sign-in.
  // A notification that waits for the user has paused the worker itself, and the user may have
  // resumed it since.
  if (p2d::waitsForUser(error) || error == p2d::kStoppedError) {
    lastError = error;
    const AutoAcquireCriticalSection guard(sharedDataLock);
    notifications.erase(id);
    return false;
  }

  handledRequestIds.insert(propertyOf(*notification, p2d::kRequestIdProperty));
  expire(*notification);
  // The host may have signed out from inside the update that expired it.
  if (!stop.stop_requested()) sendAnalyticsEvent(*notification, stop);
  return true;
}

void PushToDesktopManager::expire(NotificationBase& notification) const {
  notification.markExpired();
  sendMessageToYTGToUpdateNotification(notification.getNotificationId(), p2d::kStateExpired,
                                       /*payload=*/"");
}
