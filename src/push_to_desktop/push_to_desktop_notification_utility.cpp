#include "push_to_desktop/push_to_desktop_notification_utility.h"

#include <json/reader.h>
#include <json/writer.h>

#include <stop_token>

#include "module/core/notification_manager.h"
#include "module/frame/module_log.h"
#include "module/xml_to_json.h"
#include "push_to_desktop/notification_json.h"
#include "push_to_desktop/protocol.h"
#include "push_to_desktop/push_to_desktop_manager.h"
#include "utility/scope_exit.h"
#include "utility/xml_builder.h"

using TAVOUtils::AutoAcquireCriticalSection;
using TAVOUtils::XmlElement;

namespace {

constexpr ModuleLog kLog("PushToDesktopNotificationUtility");
constexpr ModuleLog kPayloadLog("PayloadGeneration");

/// What the root element "data" holds, as compact JSON.
std::string dataAsJson(const std::string& xml) {
  Json::Value document;
  if (!Json::Reader().parse(xml2json(xml.c_str()), document)) {
    kPayloadLog.warn("Cannot process request. Not able to parse json payload");
    return "";
  }
  return Json::FastWriter().write(document.get("data", ""));
}

bool hasProcessingStopped() {
  const auto* module = PushToDesktopManager::find();
  return module && module->stopToken().stop_requested();
}

}  // namespace

PushToDesktopNotificationUtility::PushToDesktopNotificationUtility(
    const std::string& requestId, const std::string& notificationId,
    const P2DNotificationSourceDetails& sourceDetails, const std::string& appIdentifier) {
  setResponseNotificationRelatedInformation(requestId, notificationId, sourceDetails,
                                            appIdentifier);
}

void PushToDesktopNotificationUtility::setResponseNotificationRelatedInformation(
    const std::string& requestId, const std::string& notificationId,
    const P2DNotificationSourceDetails& sourceDetails, const std::string& appIdentifier) {
  const AutoAcquireCriticalSection guard(updateLock);
  this->requestId = requestId;
  this->notificationId = notificationId;
  this->sourceDetails = sourceDetails;
  this->appIdentifier = appIdentifier;
}

void PushToDesktopNotificationUtility::postServerNotificationForFeedback(
    const std::string& stage, const std::string& status, const ErrorDetails& errorDetails) const {
  Json::Value feedback;
  feedback["payload"] = generatePayloadForServerNotification(stage, status, errorDetails);
  feedback["sub-type"] = "asset.desktop.push.feedback";
  feedback["target-device"] = sourceDetails.id;
  feedback["type"] = p2d::kNotificationType;
  feedback["user-id"] = NotificationManager::GetInstance()->getUserID();
  auto* module = PushToDesktopManager::find();
  if (module && !module->stopToken().stop_requested()) {
    module->sendMessageToYTGToPostNotificationOnServer(p2d::wrapNotification(feedback),
                                                       notificationId);
  }
}

void PushToDesktopNotificationUtility::updateServerNotificationForFeedback(
    const std::string& state, const std::string& stage, const std::string& status,
    const ErrorDetails& errorDetails) {
  std::optional<Outgoing> update;
  {
    const AutoAcquireCriticalSection guard(updateLock);
    update = decideUpdate({state, stage, status, errorDetails});
  }
  if (update) sendInTurn(*update);
}

std::optional<PushToDesktopNotificationUtility::Outgoing>
PushToDesktopNotificationUtility::decideUpdate(const ResponseDetails& details) {
  if (responseNotificationId.empty()) {
    setCurrentResponseDetails(details);
    // After a sign-out no answer to the post is awaited: the update is not missing its id, it has
    // no session left to go to.
    if (hasProcessingStopped()) {
      kLog.info("The update %s %s was broken off", details.stage, details.status);
    } else {
      kLog.error("No notificationId present to update the notification so ignoring it.");
    }
    return std::nullopt;
  }
  Outgoing update{.serverId = responseNotificationId,
                  .state = details.state,
                  .payload = generatePayloadForServerNotification(details.stage, details.status,
                                                                  details.errorDetails)};
  const std::lock_guard guard(turnLock);
  update.turn = turnsTaken++;
  return update;
}

void PushToDesktopNotificationUtility::sendInTurn(const Outgoing& update) {
  auto* module = PushToDesktopManager::find();
  const std::stop_token stop = module ? module->stopToken() : std::stop_token();
  std::unique_lock guard(turnLock);
  // The update before may be the one from inside which the host signs out. Every later one is
  // dropped then, so nobody waits for a turn that is not passed on.
  if (!turnPassed.wait(guard, stop, [&] { return turnNow == update.turn; })) return;
  guard.unlock();
  // Passed on however the send ends: one that throws must not hold up the reports after it.
  const TAVOUtils::ScopeExit passTurn([&] {
    guard.lock();
    ++turnNow;
    turnPassed.notify_all();
  });
  if (module && !stop.stop_requested()) {
    module->sendMessageToYTGToUpdateNotification(update.serverId, update.state, update.payload);
  }
}

std::string PushToDesktopNotificationUtility::generatePayloadForServerNotification(
    const std::string& stage, const std::string& status, const ErrorDetails& errorDetails) const {
  TAVOUtils::XmlBuilder report("data");
  report.root().add("requestId", requestId);
  report.root().add("notificationId", notificationId);

  const XmlElement source = report.root().add("source");
  source.add("deviceId", NotificationManager::GetInstance()->getDeviceId());
  source.add("context", sourceDetails.context);
  source.add("appIdentifier", appIdentifier);

  const XmlElement progressInfo = report.root().add("progressInfo");
  progressInfo.add("stage", stage);
  progressInfo.add("status", status);
  if (!errorDetails.type.empty()) {
    const XmlElement errorData = progressInfo.add("errorData");
    errorData.add("type", errorDetails.type);
    errorData.add("code", errorDetails.code);
  }
  return dataAsJson(report.toString());
}

void PushToDesktopNotificationUtility::handOverResponseNotificationId(const std::string& id) {
  std::optional<Outgoing> update;
  {
    const AutoAcquireCriticalSection guard(updateLock);
    setResponseNotificationId(id);
    const ResponseDetails pending = getCurrentResponseDetails();
    if (pending.stage.empty()) return;
    update = decideUpdate(pending);
  }
  if (update) sendInTurn(*update);
}

void PushToDesktopNotificationUtility::setResponseNotificationId(const std::string& id) {
  const AutoAcquireCriticalSection guard(updateLock);
  responseNotificationId = id;
}

ResponseDetails PushToDesktopNotificationUtility::getCurrentResponseDetails() {
  const AutoAcquireCriticalSection guard(updateLock);
  return currentResponseDetails;
}

void PushToDesktopNotificationUtility::setCurrentResponseDetails(const ResponseDetails& details) {
  const AutoAcquireCriticalSection guard(updateLock);
  currentResponseDetails = details;
}
