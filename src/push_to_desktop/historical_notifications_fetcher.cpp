#include "push_to_desktop/historical_notifications_fetcher.h"

#include <algorithm>
#include <array>
#include <functional>

#include "module/core/notification_manager.h"
#include "module/frame/module_log.h"
#include "push_to_desktop/local_time.h"
#include "push_to_desktop/protocol.h"
#include "push_to_desktop/push_to_desktop_manager.h"
#include "push_to_desktop/pxr_request_helper.h"
#include "utility/scope_exit.h"
#include "utility/strings/string_utils.h"
#include "utility/xml_builder.h"

using TAVOUtils::XMLParser;

namespace {

constexpr ModuleLog kLog("NotificationManager");

constexpr std::array kRequiredFields{"notification-id", "type", "sub-type", "timestamp"};

bool isComplete(const XMLParser::StringMap& notification) {
  return std::ranges::all_of(kRequiredFields,
                             [&](const char* name) { return notification.contains(name); });
}

bool isFinishedPush(const XMLParser::StringMap& notification) {
  return p2d::isPush(notification.at("type"), notification.at("sub-type")) &&
         notification.contains("state") && p2d::isFinished(notification.at("state"));
}

}  // namespace

bool P2DHistoricalNotificationsFetcher::resetHistoricalP2DNotifications() {
  kLog.debug("P2DHistoricalNotificationsFetcher::resetHistoricalP2DNotifications");
  setCanContinueFetch(false);
  fetchThread.join();
  requestPending = false;
  timestamp = p2d::localTime();
  return true;
}

bool P2DHistoricalNotificationsFetcher::FetchP2DNotifications(PushToDesktopManager* newOwner) {
  if (newOwner) owner = newOwner;
  setCanContinueFetch(true);
  if (fetchThread.start([this] { p2dNotificationsThreadProc(this); })) return true;
  kLog.error("Failed to start the p2dNotificationsThreadProc Thread");
  return false;
}

void* P2DHistoricalNotificationsFetcher::p2dNotificationsThreadProc(void* fetcher) {
  static_cast<P2DHistoricalNotificationsFetcher*>(fetcher)->sendFetchRequestForTypeSubtype(
      p2d::kNotificationType, p2d::kPushSubType);
  return nullptr;
}

bool P2DHistoricalNotificationsFetcher::sendFetchRequestForTypeSubtype(const std::string& type,
                                                                       const std::string& subtype) {
  if (requestPending.exchange(true)) return false;
  std::string body;
  PXRRequestHelper().createGetNotificationsRequest(body, p2d::kHistoricalMessage, /*timestamp=*/"",
                                                   /*requestContext=*/type + subtype, type, subtype,
                                                   p2d::kStateNew, /*pinned=*/"");
  kLog.trace(
      "P2DHistoricalNotificationsFetcher::sendFetchRequestForTypeSubtype, type:%s, subtype:%s",
      type, subtype);
  NotificationManager::GetInstance()->sendAsyncMessageToGq("GetNotifications", body);
  return true;
}

bool P2DHistoricalNotificationsFetcher::processIncomingHistoricalP2DNotification(
    const std::string& answer) {
  kLog.trace(
      "P2DHistoricalNotificationsFetcher::processIncomingHistoricalP2DNotification, inXML : %s",
      answer);
  if (!canContinueFetch) {
    kLog.debug(
        "Inside processIncomingHistoricalP2DNotification. Session already quitting. Ignoring these requests data.");
    return true;
  }
  const TAVOUtils::ScopeExit answered([this] { requestPending = false; });

  XMLParser document;
  if (!document.initWithXMLString(answer)) {
    kLog.debug("Inside processIncomingHistoricalP2DNotification. Unable to parse xml : %s", answer);
    return false;
  }
  if (document.nodeExistsXQuery("/notification-error")) return takeErrorAnswer(document);

  std::vector<Fields> notifications;
  for (void* element : document.nodesForXQuery("//data/notifications")) {
    notifications.push_back(document.getMapFromNode(element));
  }
  if (notifications.empty()) {
    kLog.debug("Inside processIncomingHistoricalP2DNotification. No notifications : %s", answer);
    return false;
  }
  std::erase_if(notifications, std::not_fn(isComplete));
  for (const Fields& notification : notifications) {
    if (!isFinishedPush(notification)) enqueue(notification);
  }
  noteOldest(notifications);
  return true;
}

bool P2DHistoricalNotificationsFetcher::takeErrorAnswer(const XMLParser& answer) {
  setCanContinueFetch(false);
  return answer.nodeExistsXQuery("/notification-error/request-context") &&
         answer.stringValueOrEmpty("/notification-error/error[@code]") == "1";
}

void P2DHistoricalNotificationsFetcher::enqueue(const Fields& notification) {
  if (!owner) return;
  TAVOUtils::XmlBuilder builder("notifications");
  builder.root().add("notification").addAll(notification);
  const std::string message = builder.toString();
  kLog.debug("Inside processIncomingHistoricalP2DNotification. Adding to queue : %s", message);
  owner->getMessageQueue().addMessageToQueueFront(message);
}

void P2DHistoricalNotificationsFetcher::noteOldest(const std::vector<Fields>& notifications) {
  if (notifications.empty()) return;
  const auto timestampOf = [](const Fields& notification) { return notification.at("timestamp"); };
  const std::string oldest = timestampOf(std::ranges::min(notifications, {}, timestampOf));
  const auto time = static_cast<std::uint64_t>(StringUtils::NativeStringToLong(oldest));
  if (time >= timestamp) return;
  timestamp = time - 1;
  kLog.debug("Inside processIncomingHistoricalP2DNotification. Changing timestamp : %s", oldest);
}
