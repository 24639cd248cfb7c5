// Reading and checking a notification.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "module/core/notification_manager.h"
#include "module/frame/module_log.h"
#include "push_to_desktop/asset_path.h"
#include "push_to_desktop/local_time.h"
#include "push_to_desktop/open_asset.h"
#include "push_to_desktop/protocol.h"
#include "utility/strings/string_utils.h"

namespace {

constexpr ModuleLog kLog("NotificationManager");

constexpr int kFractionDigits = 3;
constexpr std::string_view kTargetsPath = ".targets";
constexpr std::string_view kArgumentsPath = ".target.context.args";

/// A member that the walk enters, and the field that takes its text, if any.
struct KnownMember {
  std::string_view keyPath;
  std::string* field = nullptr;
};

bool convertScalar(const Json::Value& value, std::string& text) {
  if (value.type() == Json::realValue) {
    text = StringUtils::FixedPointText(value.asDouble(), kFractionDigits);
    return true;
  }
  if (value.isNumeric() && !value.isInt() && !value.isUInt()) return false;
  text = value.asString();
  return true;
}

/// Calls `walk(value, keyPath, text)` for each known member, in the order of their names.
bool walkMembers(Json::Value& object, const std::string& prefix, auto walk,
                 std::initializer_list<KnownMember> knownMembers) {
  for (const std::string& name : object.getMemberNames()) {
    std::string keyPath = prefix;
    keyPath.append(".").append(name);
    const auto* known = std::ranges::find(knownMembers, keyPath, &KnownMember::keyPath);
    if (known == knownMembers.end()) continue;
    std::string text;
    if (!walk(object[name], keyPath, text)) return false;
    if (known->field) *known->field = text;
  }
  return true;
}

/// The server's time at the last word about it, or else the local time.
long long referenceTime() {
  const long long serverTime = NotificationManager::GetInstance()->getLatestServerTime();
  if (serverTime == 0) return p2d::localTime();
  kLog.trace("LatestTime when request received : %s", std::to_string(serverTime));
  return serverTime;
}

}  // namespace

bool P2DOpenAsset::parseNotification(const std::string& xml) {
  if (PushToDesktopNotificationBase::parseNotification(xml) && isAcceptable(xml)) return true;
  lastError = p2d::kGenericError;
  return false;
}

bool P2DOpenAsset::isAcceptable(const std::string& xml) {
  if (p2d::isFinished(state)) {
    kLog.trace("Notification already handled. Ignoring it.. %s", xml);
    return false;
  }
  std::string ignored;
  if (!traverseJSON(payload, "", ignored)) {
    kLog.error("failed to traverse json value from notification.. %s", xml);
    return false;
  }
  if (hasExpired()) {
    kLog.error("Asset expired already : Expiry time : %s, .. %s", expireIn, xml);
    return false;
  }
  if (!checkIfURIValid()) {
    kLog.error("Invalid URI.. Aborting processing of the asset : %s", asset.uri);
    return false;
  }
  return true;
}

bool P2DOpenAsset::traverseJSON(Json::Value& value, const std::string& prefix, std::string& text) {
  if (value.isObject()) {
    const auto walk = [this](auto&... member) { return traverseJSON(member...); };
    return walkMembers(value, prefix, walk,
                       {{".expireIn", &expireIn},
                        {".id", &requestId},
                        {".asset"},
                        {".asset.cloudId", &asset.cloudId},
                        {".asset.uri", &asset.uri},
                        {".asset.type", &asset.type},
                        {".asset.name", &asset.name},
                        {".asset.thumbnail", &asset.thumbnail},
                        {".asset.defaultLaunch", &asset.defaultLaunch},
                        {".source"},
                        {".source.id", &source.id},
                        {".source.context", &source.context},
                        {kTargetsPath}});
  }
  if (!value.isArray()) return convertScalar(value, text);
  if (prefix != kTargetsPath) return true;

  for (Json::Value& element : value) {
    P2DNotificationTargetsInfo target;
    std::string ignored;
    if (!traverseJSONTarget(element, "", ignored, target)) return false;
    targets.push_back(std::move(target));
  }
  return true;
}

bool P2DOpenAsset::traverseJSONTarget(Json::Value& value, const std::string& prefix,
                                      std::string& text, P2DNotificationTargetsInfo& target) {
  if (value.isObject()) {
    const auto walk = [&](auto&... member) { return traverseJSONTarget(member..., target); };
    return walkMembers(value, prefix, walk,
                       {{".type", &target.type},
                        {".target"},
                        {".target.identifier", &target.identifier},
                        {".target.context"},
                        {kArgumentsPath},
                        {".target.context.type", &target.contextType},
                        {".target.context.subtype", &target.contextSubtype},
                        {".target.context.state", &target.contextState}});
  }
  if (!value.isArray()) return convertScalar(value, text);
  if (prefix != kArgumentsPath) return true;

  for (Json::Value& element : value) {
    std::string argument;
    if (!traverseJSONTarget(element, "", argument, target)) return false;
    target.args.push_back(std::move(argument));
  }
  return true;
}

bool P2DOpenAsset::hasExpired() const {
  if (expireIn.empty()) return false;
  const long long lifetime = StringUtils::NativeStringToLong(expireIn);
  const long long sent = StringUtils::NativeStringToLong(timestamp);
  const long long now = referenceTime();
  if (lifetime < 0 || now <= sent) return false;
  // Unsigned, because no timestamp can make that overflow.
  const auto age = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(sent);
  return age >= static_cast<std::uint64_t>(lifetime);
}

bool P2DOpenAsset::checkIfURIValid() const {
  return p2d::isValidAssetUri(asset.uri);
}
