// Carrying a notification out, and answering for it afterwards.

#include "push_to_desktop/open_asset.h"

#include <algorithm>

#include "module/frame/module_log.h"
#include "push_to_desktop/protocol.h"
#include "utility/strings/string_utils.h"

namespace {

constexpr ModuleLog kLog("NotificationManager");

constexpr const char* kAppLaunchTarget = "appLaunch";
constexpr const char* kNotificationTarget = "notification";

std::string asList(const std::vector<std::string>& items) {
  return items.empty() ? "NULL" : StringUtils::CombineStrings(items, ",");
}

std::string listLaunched(const std::vector<P2DNotificationTargetsInfo>& targets) {
  std::vector<std::string> products;
  for (const auto& target : targets) {
    if (!target.productPath.empty()) products.push_back(target.identifier + target.productVersion);
  }
  return asList(products);
}

std::string listDesired(const std::vector<P2DNotificationTargetsInfo>& targets) {
  std::vector<std::string> products(targets.size());
  std::ranges::transform(targets, products.begin(), &P2DNotificationTargetsInfo::identifier);
  return asList(products);
}

}  // namespace

bool P2DOpenAsset::execute() {
  const auto app = std::ranges::find(targets, kAppLaunchTarget, &P2DNotificationTargetsInfo::type);
  feedbackUtility.setResponseNotificationRelatedInformation(
      requestId, notificationId, source, app == targets.end() ? "" : app->identifier);
  feedbackUtility.postServerNotificationForFeedback(p2d::kStageProcessingNotification,
                                                    p2d::kStatusInProgress, {});
  // The host may sign out from inside any of its requests. Nothing of the session follows then.
  if (processingStop().stop_requested()) return breakOff("notification");
  return processNotification(/*launchesTargets=*/asset.defaultLaunch != "false");
}

bool P2DOpenAsset::processNotification(bool launchesTargets) {
  std::string assetPath;
  Asset_Downloader::ErrorInfo error;
  if (!downloadAsset(assetPath, error)) {
    if (processingStop().stop_requested()) return breakOff("download");
    kLog.error("Asset %s download failed", asset.name);
    handleDownloadError(error);
    return false;
  }
  reportProgress(p2d::kStageDownloaded, p2d::kStatusInProgress);
  kLog.info("Asset %s downloaded to %s", asset.name, assetPath);

  for (P2DNotificationTargetsInfo& target : targets) {
    // Nor does any further product start for a user who has signed out.
    if (processingStop().stop_requested()) return breakOff("launch");
    if (target.type == kAppLaunchTarget && launchesTargets) {
      if (!launchTarget(assetPath, target)) return breakOff("launch");
    } else if (target.type == kNotificationTarget) {
      kLog.trace("P2DOpenAsset::processNotification : target type Notification specified");
    } else {
      kLog.warn("Invalid target type specified : %s", target.type);
    }
  }
  return true;
}

bool P2DOpenAsset::breakOff(const char* stage) {
  // The user has signed out. What is not recorded, the next sign-in's fetch brings again.
  kLog.info("Asset %s %s was broken off", asset.name, stage);
  lastError = p2d::kStoppedError;
  return false;
}

void P2DOpenAsset::reportProgress(const char* stage, const char* status,
                                  const ErrorDetails& error) {
  feedbackUtility.updateServerNotificationForFeedback("UPDATED", stage, status, error);
}

void P2DOpenAsset::setResponseNotificationId(const std::string& id) {
  feedbackUtility.handOverResponseNotificationId(id);
}

bool P2DOpenAsset::getPropertyVal(const std::string& name, std::string& value) {
  if (name == p2d::kRequestIdProperty) {
    value = requestId;
  } else if (name == p2d::kSourceIdProperty) {
    value = source.id;
  } else if (name == p2d::kLaunchedTargetsProperty) {
    value = listLaunched(targets);
  } else if (name == p2d::kDesiredTargetsProperty) {
    value = listDesired(targets);
  } else {
    return false;
  }
  return true;
}

bool P2DOpenAsset::getLastError(std::string& error) {
  error = lastError;
  return lastError.empty();
}
