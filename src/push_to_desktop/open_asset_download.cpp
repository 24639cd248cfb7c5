// Downloading the asset, and telling everybody when that fails.

#include "module/core/host_messages.h"
#include "module/core/notification_manager.h"
#include "module/frame/module_log.h"
#include "module/records/alert_data.h"
#include "push_to_desktop/asset_path.h"
#include "push_to_desktop/error_tray.h"
#include "push_to_desktop/open_asset.h"
#include "push_to_desktop/protocol.h"
#include "push_to_desktop/push_to_desktop_manager.h"
#include "utility/files/file_utils.h"
#include "utility/strings/string_utils.h"

using Asset_Downloader::ErrorType;
using TAVOUtils::FileUtils;

namespace {

constexpr ModuleLog kLog("NotificationManager");

bool createFolder(const std::string& path) {
  return FileUtils::CreateDirectoryAtPath(path, /*setPermissions=*/false);
}

/// A new folder under the user's Application Support, so that two assets of one name never meet.
std::optional<std::string> createDownloadFolder() {
  std::string folder;
  std::string applicationSupport;
  if (!FileUtils::GetDirectoryPath(FileUtils::PathType::Home, folder) ||
      !FileUtils::GetDirectoryPath(FileUtils::PathType::ApplicationSupport, applicationSupport)) {
    return std::nullopt;
  }
  for (const char* part : {applicationSupport.c_str(), "/Velor", "/TAVO", "/PushToDesktop"}) {
    folder += part;
    if (!FileUtils::PathExists(folder) && !createFolder(folder)) return std::nullopt;
  }
  std::string guid;
  StringUtils::GUIDString(guid);
  folder += "/" + guid;
  kLog.debug("Creating download folder : %s", folder);
  if (!createFolder(folder)) return std::nullopt;
  return folder;
}

ContainerClient& container() {
  return *NotificationManager::GetInstance()->getContainerClient();
}

void passOnProxyCredentials(AssetDownloader& downloader) {
  ProxyCredentials proxy;
  if (container().getProxyCredentials(proxy) && !proxy.userName.empty() &&
      !proxy.password.empty()) {
    downloader.setProxyCredentials(proxy.userName, proxy.password);
  }
}

const char* errorWord(ErrorType type) {
  switch (type) {
    case ErrorType::NoNetwork:
      return p2d::kNoNetworkError;
    case ErrorType::ProxyAuthentication:
      return p2d::kProxyAuthenticationError;
    case ErrorType::DiskPermission:
      return p2d::kDiskPermissionError;
    case ErrorType::DiskSpace:
      return p2d::kDiskSpaceError;
    default:
      return p2d::kGenericError;
  }
}

void showNoNetworkAlert() {
  AlertData alert;
  alert.visibilityState = AlertData::ScrimType::NoNetwork;
  alert.showIcon = true;
  alert.iconType = AlertData::AlertIconType::Warn;
  alert.isModal = true;
  alert.onActionMessage = hostMessages::kNoNetworkErrorRetry;
  container().showAlert(alert);
}

void askUserForHelp(ErrorType type) {
  // Paused first: the answer that resumes the worker may come before the question has returned.
  if (auto* module = PushToDesktopManager::find()) module->pauseProcessing();
  if (type == ErrorType::NoNetwork) {
    showNoNetworkAlert();
  } else {
    container().ShowProxyDialog();
  }
}

}  // namespace

bool P2DOpenAsset::downloadAsset(std::string& assetPath, Asset_Downloader::ErrorInfo& error) {
  kLog.trace("P2DOpenAsset::downloadAsset: downloading asset : %s", asset.uri);
  error.type = ErrorType::Request;  // for whatever fails before the transfer
  const auto folder = createDownloadFolder();
  const std::string fileName = p2d::assetFileName(asset.name, asset.uri);
  if (!folder || !p2d::isPlainFileName(fileName)) return false;
  assetPath = *folder + "/" + fileName;
  kLog.debug("Download path for asset : %s", assetPath);

  const auto server = findAssetServer();
  if (!server) {
    kLog.error("Unable to get P2D base server url for asset : %s", assetPath);
    return false;
  }

  AssetDownloader downloader(p2d::assetUrl(*server, asset.uri), *folder, fileName);
  downloader.setStopToken(processingStop());
  passOnProxyCredentials(downloader);
  reportProgress(p2d::kStageDownloading, p2d::kStatusInProgress);
  const bool isDownloaded = downloader.downloadAsset();
  downloader.getErrorInfo(error);
  if (!isDownloaded && !processingStop().stop_requested()) {
    kLog.error("_assetDownloader->downloadAsset failed");
  }
  return isDownloaded;
}

std::stop_token P2DOpenAsset::processingStop() {
  const auto* module = PushToDesktopManager::find();
  return module ? module->stopToken() : std::stop_token();
}

std::optional<std::string> P2DOpenAsset::findAssetServer() const {
  std::string url;
  auto* module = PushToDesktopManager::find();
  if (module && module->getServerURLForCloudId(asset.cloudId, url)) return url;
  if (getValueForKey(p2d::kAssetServerKey, url)) return url;
  return std::nullopt;
}

void P2DOpenAsset::handleDownloadError(Asset_Downloader::ErrorInfo error) {
  lastError = errorWord(error.type);
  if (p2d::waitsForUser(lastError)) {
    askUserForHelp(error.type);
    return;
  }
  const auto& texts = NotificationManager::GetInstance()->getDisplayData();
  p2d::showErrorInTray(p2d::FailedStep::Download, texts.downloadErrorGeneral, notificationId);
  reportProgress(p2d::kStageDownloading, p2d::kStatusError,
                 {.type = lastError, .code = StringUtils::IntToNativeString(error.extendedCode)});
}
