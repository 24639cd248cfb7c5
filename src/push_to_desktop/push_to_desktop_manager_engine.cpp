// The module's traffic with the notification engine: its requests, and the messages that come back.

#include <vector>

#include "module/core/notification_manager.h"
#include "module/frame/host_components.h"
#include "module/frame/module_log.h"
#include "push_to_desktop/notification_json.h"
#include "push_to_desktop/protocol.h"
#include "push_to_desktop/push_to_desktop_manager.h"
#include "push_to_desktop/pxr_request_helper.h"
#include "utility/xml_builder.h"
#include "utility/xml_parser.h"

using TAVOUtils::XMLParser;

namespace {

constexpr ModuleLog kLog("NotificationManager");

constexpr const char* kTarget = "server";

/// The module has no handler for it: nothing depends on the answer to an update.
constexpr const char* kUpdateResponseMessage =
    "vexo.NotificationManager.P2D.Notifications.State.Update";

std::string buildDataRequest(const std::vector<std::string>& ids) {
  TAVOUtils::XmlBuilder request("GqMessage");
  request.root().setAttribute("action", "GetDataByID");
  request.root().add("request-context", p2d::kDataMessage);
  request.root().add("requestor-namespace", p2d::kDataMessage);
  const TAVOUtils::XmlElement list = request.root().add("notification-ids");
  for (const std::string& id : ids) list.add("notification-id", id);
  return request.toString();
}

}  // namespace

bool PushToDesktopManager::registerMessagesWithCmdCntr() {
  kLog.trace("PushToDesktopManager::registerMessagesWithCmdCntr");
  NotificationManager::GetInstance()->getCmdCntrClient()->sendMessageToCmdCntr(
      "VEXO.CmdCntr.registerMsg",
      TAVOUtils::buildXml("msgTypes", {{"msgType", "vexo.serverTimestamp"}}), /*targetID=*/"",
      /*targetVersion=*/"", /*targetInstanceID=*/"");
  return true;
}

bool PushToDesktopManager::registerMessagesWithGq() {
  kLog.trace("PushToDesktopManager::registerMessagesWithGq");
  std::string body;
  PXRRequestHelper().createRegisterUnregisterObserversRequest(
      body, {{p2d::kNotificationType, p2d::kPushSubType}}, p2d::kDataMessage);
  NotificationManager::GetInstance()->sendAsyncMessageToGq("RegisterObservers", body);
  return true;
}

void PushToDesktopManager::sendMessageToYTGToPostNotificationOnServer(
    const std::string& content, const std::string& requestContext) const {
  std::string body;
  PXRRequestHelper().createPostUpdateNotificationsRequest(
      body, content, kTarget, p2d::kPostResponseMessage, requestContext);
  kLog.debug("Sending request to post Notification on server : %s", body);
  NotificationManager::GetInstance()->sendAsyncMessageToGq("PostNotifications", body);
}

void PushToDesktopManager::sendMessageToYTGToUpdateNotification(const std::string& notificationId,
                                                                const std::string& state,
                                                                const std::string& payload) const {
  Json::Value update;
  update["notification-id"] = notificationId;
  if (!payload.empty()) update["payload"] = payload;
  if (!state.empty()) update["state"] = state;
  std::string body;
  PXRRequestHelper().createPostUpdateNotificationsRequest(
      body, p2d::wrapNotification(update), kTarget, kUpdateResponseMessage, /*requestContext=*/"");
  kLog.debug("Sending request to update Notification on server : %s", body);
  NotificationManager::GetInstance()->sendAsyncMessageToGq("UpdateNotifications", body);
}

// NOLINTNEXTLINE(readability-make-member-function-const): the table of handlers takes no const one
ProcessMessageOutput PushToDesktopManager::NotificationP2D(const std::string& signal) {
  kLog.trace("PushToDesktopManager::NotificationP2D");
  // Nobody is signed in. The next sign-in's fetch brings whatever is still new.
  if (!CanContinueThread()) return ProcessMessageOutput::kFailure;
  const std::string signalsQuery = "/notifications-signal/notification-signal";
  XMLParser document;
  if (!document.initWithXMLString(signal) || !document.nodeExistsXQuery(signalsQuery)) {
    return ProcessMessageOutput::kFailure;
  }
  std::vector<std::string> ids;
  document.stringValueListForXQuery(signalsQuery + "//notification-id", ids, /*count=*/nullptr);
  std::erase(ids, "");
  if (ids.empty()) return ProcessMessageOutput::kSuccess;

  const std::string request = buildDataRequest(ids);
  // A sign-out may have come meanwhile from inside a request of the worker or of the fetch.
  if (request.empty() || !noteAsked(ids)) return ProcessMessageOutput::kFailure;
  kLog.debug("PushToDesktopManager::Sending request for timeline notifications to Gq");
  NotificationManager::GetInstance()->sendAsyncMessageToApplet(
      applets::kNotificationService, applets::kVersion, "vexo.notifications", request);
  return ProcessMessageOutput::kSuccess;
}

ProcessMessageOutput PushToDesktopManager::NotificationP2DData(const std::string& message) {
  kLog.info("PushToDesktopManager::NotificationP2DData : %s", message);
  // Nobody is signed in: it would run in the name of whoever signs in next. The next sign-in's
  // fetch brings whatever is still new.
  if (!CanContinueThread()) return ProcessMessageOutput::kFailure;
  XMLParser document;
  // The answer to a user who has signed out would run in the name of this one. An asset server
  // may hand the file to any token.
  if (!document.initWithXMLString(message) ||
      !document.nodeExistsXQuery(p2d::kNotificationsQuery) || answersAnEndedSession(document)) {
    return ProcessMessageOutput::kFailure;
  }
  queue.addMessageToQueue(message);
  return ProcessMessageOutput::kSuccess;
}

ProcessMessageOutput PushToDesktopManager::NotificationP2DHistorical(const std::string& answer) {
  kLog.info("PushToDesktopManager::NotificationP2DHistorical : %s", answer);
  historicalFetcher.processIncomingHistoricalP2DNotification(answer);
  return ProcessMessageOutput::kSuccess;
}

ProcessMessageOutput PushToDesktopManager::PostNotificationResponse(const std::string& response) {
  kLog.trace("PushToDesktopManager::PostNotificationResponse xml : %s", response);
  XMLParser document;
  if (!document.initWithXMLString(response)) return ProcessMessageOutput::kFailure;
  const std::string requestContext = document.stringValueOrEmpty("//requestContext");
  const std::string serverId =
      document.stringValueOrEmpty("//notifications/notification/notification-id");

  if (requestContext.empty() || serverId.empty()) {
    kLog.trace(
        "PushToDesktopManager::PostNotificationResponse: something went wrong in posting notification on server");
  } else if (const Notification notification = findNotification(requestContext)) {
    notification->setResponseNotificationId(serverId);
    kLog.trace("Setting responseNotificationID :%s for requestNotificationID: %s", serverId,
               requestContext);
  }
  return ProcessMessageOutput::kSuccess;
}
