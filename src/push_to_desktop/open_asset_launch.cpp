// Finding the product that is to open the asset, and starting it.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

#include "module/core/notification_manager.h"
#include "module/core/notification_manager_utils.h"
#include "module/frame/host_components.h"
#include "module/frame/module_log.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/system_tools.h"
#include "push_to_desktop/element_documents.h"
#include "push_to_desktop/error_tray.h"
#include "push_to_desktop/open_asset.h"
#include "push_to_desktop/protocol.h"
#include "push_to_desktop/push_to_desktop_manager.h"
#include "utility/files/file_utils.h"
#include "utility/localization_utils.h"
#include "utility/xml_builder.h"

using Asset_Launch::ErrorCode;
using TAVOUtils::XMLParser;

namespace {

constexpr ModuleLog kLog("NotificationManager");

constexpr int kLaunchAttempts = 300;
constexpr std::chrono::seconds kLaunchRetryInterval{1};

constexpr std::string_view kAssetPathToken = "[ASSET_PATH]";
constexpr std::string_view kLocaleToken = "[LOCALE]";

struct Installation {
  std::string path;
  std::string name;
  std::string version;
  bool isActive = false;  ///< the apps panel is at work on it
};

std::optional<Installation> readInstallation(const XMLParser& appInfo) {
  std::string version;
  if (!appInfo.stringValueForXQuery("//version", version)) return std::nullopt;
  std::string isActive = "false";
  appInfo.stringValueForXQuery("//isActive", isActive);
  return Installation{.path = appInfo.stringValueOrEmpty("//appLaunchPath"),
                      .name = appInfo.stringValueOrEmpty("//displayName"),
                      .version = version,
                      .isActive = isActive != "false"};
}

/// An empty record when none will do.
Installation chooseInstallation(const std::list<XMLParser>& appInfos) {
  std::map<std::int64_t, Installation, std::greater<>> newestFirst;
  bool anyHasPath = false;
  for (const XMLParser& appInfo : appInfos) {
    const auto installation = readInstallation(appInfo);
    if (!installation) continue;
    newestFirst.emplace(NotificationManagerUtils::getVersionFromString(installation->version),
                        *installation);
    anyHasPath = anyHasPath || !installation->path.empty();
  }
  for (const auto& [number, installation] : newestFirst) {
    if (installation.isActive || !installation.path.empty() || !anyHasPath) return installation;
  }
  return {};
}

std::string askForProductInfo(const std::string& productCode) {
  TAVOUtils::XmlBuilder request("productInfo");
  request.root().add("sapCode", productCode);
  std::string reply = NotificationManager::GetInstance()->sendSyncMessageToApplet(
      applets::kAppsPanel, applets::kVersion, "GetProductInfo", request.toCompactString());
  kLog.info("P2DOpenAsset::launchAsset : ProductInfo received for product : %s, : %s", productCode,
            reply);
  return reply;
}

bool runOpener(const std::vector<std::string>& arguments) {
  const auto opener = platform::findSystemTool(platform::SystemTool::Opener);
  if (!opener) {
    kLog.error("P2DOpenAsset::LaunchApplicationMac : open command utility not found.");
    return false;
  }
  const std::error_code error = platform::startProgram(*opener, arguments);
  if (error) {
    kLog.error("P2DOpenAsset::LaunchApplicationMac : open command utility not started : %s",
               error.message());
  }
  return !error;
}

bool installingWouldHelp(const Asset_Launch::ErrorInfo& error) {
  return (error.code == ErrorCode::NotInstalled || error.code == ErrorCode::ExecutableMissing) &&
         !error.productName.empty();
}

const char* errorWord(const Asset_Launch::ErrorInfo& error) {
  switch (error.code) {
    case ErrorCode::NotInstalled:
    case ErrorCode::ExecutableMissing:
    case ErrorCode::CannotOpen:
      return installingWouldHelp(error) ? "PRODUCT_INSTALLATION_ERROR" : "PRODUCT_LAUNCH_ERROR";
    case ErrorCode::InvalidProduct:
      return "INVALID_PRODUCT";
    case ErrorCode::NoProductInfo:
      return p2d::kGenericError;
    default:
      return "";
  }
}

}  // namespace

bool P2DOpenAsset::launchTarget(const std::string& assetPath, P2DNotificationTargetsInfo& target) {
  reportProgress(p2d::kStageLaunching, p2d::kStatusInProgress);
  // Each request of the host may sign the user out. Then neither a product that has started nor a
  // failure is reported.
  const std::stop_token stop = processingStop();
  if (stop.stop_requested()) return false;
  Asset_Launch::ErrorInfo error;
  bool retry = false;
  for (int attempt = 1; launchAsset(assetPath, target, retry, error); ++attempt) {
    if (stop.stop_requested()) return false;
    if (!retry) {
      reportProgress(p2d::kStageLaunched, p2d::kStatusSuccess);
      return true;
    }
    if (attempt == kLaunchAttempts) break;
    kLog.trace("P2DOpenAsset::processNotification : Retry launch Asset : %s from path : %s",
               asset.name, assetPath);
    // The stop waits for the worker, and cuts the wait short.
    if (!platform::Clock::sleepFor(kLaunchRetryInterval, stop)) return false;
  }
  if (stop.stop_requested()) return false;
  kLog.error("P2DOpenAsset::processNotification : Failed to launch Asset : %s from path : %s",
             asset.name, assetPath);
  handleAssetLaunchError(error);
  return true;
}

bool P2DOpenAsset::launchAsset(const std::string& assetPath, P2DNotificationTargetsInfo& target,
                               bool& retry, Asset_Launch::ErrorInfo& error) {
  retry = false;
  const std::string reply = askForProductInfo(target.identifier);
  // The host may have signed out from inside the lookup. Whatever its answer says then, it is no
  // failure of the launch.
  if (processingStop().stop_requested()) {
    kLog.info("P2DOpenAsset::launchAsset : the launch of %s was broken off", target.identifier);
    return false;
  }
  XMLParser document;
  if (!document.initWithXMLString(reply)) {
    error.code = ErrorCode::NoProductInfo;
    return false;
  }
  if (document.stringValueOrEmpty("//output/status") == "success") {
    return launchInstallation(reply, assetPath, target, retry, error);
  }

  const std::string reason = document.stringValueOrEmpty("//output/reason");
  if (reason == "NotInitalized") {
    retry = true;
    error.code = ErrorCode::RetryOrOther;
    return true;
  }
  if (reason == "NoProductFound" || reason == "InvalidInput") {
    error.code = ErrorCode::InvalidProduct;
    kLog.error("P2DOpenAsset::launchAsset : Invalid input : %s", target.identifier);
  }
  return false;
}

bool P2DOpenAsset::launchInstallation(const std::string& reply, const std::string& assetPath,
                                      P2DNotificationTargetsInfo& target, bool& retry,
                                      Asset_Launch::ErrorInfo& error) {
  std::string name;
  bool isActive = false;
  const bool isChosen =
      getProductToLaunchWith(reply, target.productPath, name, target.productVersion, isActive);
  if (isActive) {
    retry = true;
    error.code = ErrorCode::RetryOrOther;
    kLog.trace("P2DOpenAsset::launchAsset : retrying....");
    return true;
  }
  if (!isChosen) {
    error.code = ErrorCode::NoProductInfo;
    kLog.error("P2DOpenAsset::launchAsset : Unable to get product to launch information : %s",
               target.identifier);
    return false;
  }
  const auto failure = startProduct(assetPath, target);
  if (failure) error = {.code = *failure, .productName = name};
  return !failure;
}

std::optional<ErrorCode> P2DOpenAsset::startProduct(const std::string& assetPath,
                                                    const P2DNotificationTargetsInfo& target) {
  if (target.productPath.empty()) {
    kLog.error("P2DOpenAsset::launchAsset : Product not installed : %s", target.identifier);
    return ErrorCode::NotInstalled;
  }
  kLog.info("P2DOpenAsset::launchAsset : Product path : %s", target.productPath);
  if (!TAVOUtils::FileUtils::PathExists(target.productPath)) {
    kLog.error(
        "P2DOpenAsset::launchAsset : Product executable does not exist. May be a case of corrupt installation : %s",
        target.identifier);
    return ErrorCode::ExecutableMissing;
  }

  std::vector<std::string> arguments{"-a", target.productPath};
  for (const std::string& argument : target.args) {
    arguments.push_back(fillInArgument(argument, assetPath));
    kLog.trace("P2DOpenAsset::launchAsset : argument : %s", arguments.back());
  }
  // No product starts once the host has signed out, from inside its answer or meanwhile.
  if (processingStop().stop_requested()) return ErrorCode::RetryOrOther;
  if (!runOpener(arguments)) return ErrorCode::CannotOpen;
  return std::nullopt;
}

bool P2DOpenAsset::getProductToLaunchWith(const std::string& reply, std::string& path,
                                          std::string& name, std::string& version, bool& isActive) {
  XMLParser document;
  std::list<XMLParser> appInfos;
  if (document.initWithXMLString(reply)) {
    appInfos = p2d::elementsAsDocuments(document, "//output/appInfoList/appInfo");
  }
  const Installation chosen = chooseInstallation(appInfos);
  path = chosen.path;
  name = chosen.name;
  version = chosen.version;
  isActive = chosen.isActive;
  if (appInfos.empty()) return false;
  kLog.trace(
      "P2DOpenAsset::getProductToLaunchWith : ProductPath : %s, ProductName : %s, ProductVersion : %s",
      path, name, version);
  return !path.empty() || !name.empty();
}

void P2DOpenAsset::findToken(const std::string& argument, unsigned long& position,
                             P2DTokenType& tokenType) {
  position = argument.find(kAssetPathToken);
  if (position != std::string::npos) {
    tokenType = P2DTokenType::AssetPath;
    return;
  }
  position = argument.find(kLocaleToken);
  tokenType = position == std::string::npos ? P2DTokenType::None : P2DTokenType::Locale;
}

std::string P2DOpenAsset::fillInArgument(std::string argument, const std::string& assetPath) {
  unsigned long position = 0;
  P2DTokenType tokenType = P2DTokenType::None;
  findToken(argument, position, tokenType);
  if (tokenType == P2DTokenType::AssetPath) {
    argument.replace(position, kAssetPathToken.size(), assetPath);
  } else if (tokenType == P2DTokenType::Locale) {
    std::string locale = "en_US";
    TAVOUtils::LocalizationUtils::GetOSLocale(locale);
    argument.replace(position, kLocaleToken.size(), locale);
  }
  return argument;
}

void P2DOpenAsset::handleAssetLaunchError(const Asset_Launch::ErrorInfo& error) {
  const auto& texts = NotificationManager::GetInstance()->getDisplayData();
  std::string text = texts.launchError;
  if (installingWouldHelp(error)) {
    text = texts.installProduct;
    NotificationManagerLocalization::getModifiedLocString(text, "{0}", error.productName);
  }
  reportProgress(p2d::kStageLaunching, p2d::kStatusError, {.type = errorWord(error), .code = "0"});
  if (processingStop().stop_requested()) return;
  p2d::showErrorInTray(p2d::FailedStep::Launch, text, notificationId);
}
