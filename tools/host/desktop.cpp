#include "host/desktop.h"

#include <json/json.h>

#include <chrono>
#include <sstream>

#include "host/xml_text.h"
#include "push_to_desktop/build_settings.h"

namespace host {
namespace {

using xml::branch;
using xml::leaf;

constexpr std::chrono::seconds kAnswerLimit{2};

std::string millisecondsNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

Json::Value parseJson(const std::string& text) {
  Json::Value value;
  std::istringstream(text) >> value;
  return value;
}

/// The one notification in a post or an update.
Json::Value notificationIn(const Request& request) {
  return parseJson(xml::textOf(request.xmlData, "content"))["notifications"]["notification"][0];
}

Report reportIn(const Json::Value& notification) {
  const Json::Value payload = parseJson(notification["payload"].asString());
  const Json::Value& progress = payload["progressInfo"];
  return {.pushId = payload["notificationId"].asString(),
          .stage = progress["stage"].asString(),
          .status = progress["status"].asString(),
          .errorType = progress["errorData"]["type"].asString(),
          .errorCode = progress["errorData"]["code"].asString()};
}

}  // namespace

std::string Push::payload() const {
  Json::Value root;
  root["id"] = requestId;
  root["source"]["id"] = Desktop::kSenderId;
  root["asset"]["uri"] = uri;
  root["asset"]["name"] = name;
  Json::Value& target = root["targets"][0];
  target["type"] = "appLaunch";
  target["target"]["identifier"] = product;
  for (const auto& argument : arguments) target["target"]["context"]["args"].append(argument);
  return Json::FastWriter().write(root);
}

std::string Push::fields() const {
  return leaf("notification-id", id) + leaf("type", p2d::kNotificationType) +
         leaf("sub-type", "asset.desktop.push") + leaf("state", state) +
         leaf("timestamp", timestamp.empty() ? millisecondsNow() : timestamp) +
         leaf("payload", otherPayload.value_or(payload()));
}

Desktop::Desktop(StandInHost& host, const std::string& accessToken) : host(host) {
  host.setReply("GetUserProfileXml",
                branch("profileData", leaf("UserID", kUserId) + leaf("PMVGuid", kDeviceId) +
                                          leaf("AccessToken", accessToken)));
  host.setReply("getKRDClientID", kClientId);
  host.setReply("IsPanelHidden", "false");
  host.setResponder("GetProductInfo",
                    [this](const Request& request) { return describeProduct(request); });

  const auto listenTo = [&](const char* message, auto take) {
    host.setResponder(message, [take](const Request& request) {
      take(request);
      return std::nullopt;
    });
  };
  listenTo("PostNotifications", [this](const Request& request) { takePost(request); });
  listenTo("UpdateNotifications", [this](const Request& request) { takeUpdate(request); });
  listenTo("ShowTrayNotification", [this](const Request& request) {
    trayNotifications.add({.title = xml::textOf(request.xmlData, "title"),
                           .message = xml::textOf(request.xmlData, "message"),
                           .context = xml::textOf(request.xmlData, "context")});
  });
}

Desktop::~Desktop() {
  host.finalize();
}

void Desktop::announceAssetServer(const std::string& assetServer) {
  const std::string entry = std::string(R"(<feature-entry state="ENABLED" id=")") +
                            p2d::kAssetServerFeatureKey + R"(">)" + leaf("data", assetServer) +
                            "</feature-entry>";
  host.deliver("UserContextData", branch("feature-response", entry));
}

void Desktop::signIn(const std::string& assetServer) {
  announceAssetServer(assetServer);
  host.deliver("SignInComplete");
}

void Desktop::install(const std::string& product, const Installation& installation) {
  const std::lock_guard guard(productsLock);
  products.emplace(product, installation);
}

std::string Desktop::send(const std::vector<Push>& pushes) {
  std::string notifications;
  for (const auto& push : pushes) notifications += branch("notification", push.fields());
  return host.deliver("vexo.NotificationManager.P2D.Notifications.Data",
                      branch("notifications", notifications));
}

bool Desktop::waitUntilHandled(const std::string& pushId) const {
  return expiredPushIds.waitFor([&](const std::string& id) { return id == pushId; }).has_value();
}

std::string Desktop::describeProduct(const Request& request) const {
  const std::lock_guard guard(productsLock);
  std::string list;
  auto [row, end] = products.equal_range(xml::textOf(request.xmlData, "sapCode"));
  for (; row != end; ++row) {
    const Installation& installation = row->second;
    list += branch("appInfo", leaf("version", installation.version) +
                                  leaf("displayName", installation.displayName) +
                                  leaf("appLaunchPath", installation.launchPath) +
                                  leaf("isActive", installation.isActive ? "true" : "false"));
  }
  if (list.empty()) {
    return branch("output", leaf("status", "failure") + leaf("reason", "NoProductFound"));
  }
  return branch("output", leaf("status", "success") + branch("appInfoList", list));
}

void Desktop::takePost(const Request& request) {
  reports.add(reportIn(notificationIn(request)));
  if (!answersPosts) return;

  const std::string pushId = xml::textOf(request.xmlData, "requestContext");
  const std::string posted =
      branch("notification", leaf("notification-id", "feedback-to-" + pushId));
  const std::string answer =
      branch("response", leaf("requestContext", pushId) + branch("notifications", posted));
  // The host's thread may be waiting for the worker that sent this, so the wait has a limit.
  host.post("vexo.NotificationManager.P2D.PostNotification.Response", answer)
      .wait_for(kAnswerLimit);
}

void Desktop::takeUpdate(const Request& request) {
  const Json::Value notification = notificationIn(request);
  if (notification["state"] == "EXPIRED") {
    expiredPushIds.add(notification["notification-id"].asString());
  } else {
    reports.add(reportIn(notification));
  }
}

}  // namespace host
