#include "push_to_desktop/asset_downloader.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>

#include "download/service/http_service_communicator.h"
#include "module/core/notification_manager.h"
#include "module/frame/host_components.h"
#include "module/frame/module_log.h"
#include "platform/clock.h"
#include "utility/strings/string_utils.h"
#include "utility/xml_parser.h"

using Asset_Downloader::ErrorType;

namespace {

constexpr ModuleLog kLog("NotificationManager");

constexpr int kTokenAttempts = 50;
constexpr std::chrono::milliseconds kTokenRetryInterval{100};

/// HTTP statuses that show by themselves that the network is there.
constexpr std::array<std::int64_t, 4> kServerRefusals{400, 403, 404, 429};

std::string askContainerUi(const std::string& message) {
  return NotificationManager::GetInstance()->sendSyncMessageToApplet(
      applets::kContainerUI, applets::kVersion, message, "");
}

std::optional<std::string> awaitAccessToken(const std::stop_token& stop) {
  for (int attempt = 0; attempt < kTokenAttempts && !stop.stop_requested(); ++attempt) {
    const std::string reply = askContainerUi("GetUserProfileXml");
    TAVOUtils::XMLParser profile;
    std::string token;
    if (!reply.empty() && profile.initWithXMLString(reply)) {
      profile.stringValueForXQuery("//profileData/AccessToken", token);
    }
    if (!token.empty()) return token;
    if (!platform::Clock::sleepFor(kTokenRetryInterval, stop)) break;
    kLog.debug("DownloadAsset : createGetRequest : resending AccessToken request.");
  }
  return std::nullopt;
}

/// Nobody is told of a stop, so neither the network nor the error matters.
ErrorType brokenOff() {
  kLog.info("DownloadAsset : the download was broken off");
  return ErrorType::General;
}

bool isNetworkThere(const ErrorStruct& error) {
  return std::ranges::count(kServerRefusals, error.systemCode) != 0 ||
         NotificationManager::GetInstance()->sendSyncMessageToCore("IsOnline", "<valid/>") ==
             "true";
}

ErrorType classify(const ErrorStruct& error) {
  switch (error.errorCode) {
    case DownloadError::ProxyAuthentication:
      return ErrorType::ProxyAuthentication;
    case DownloadError::AccessDenied:
      return ErrorType::DiskPermission;
    case DownloadError::DiskFull:
      return ErrorType::DiskSpace;
    case DownloadError::Http:
    case DownloadError::Connection:
    case DownloadError::Unreachable:
      return isNetworkThere(error) ? ErrorType::General : ErrorType::NoNetwork;
    default:
      return ErrorType::General;
  }
}

}  // namespace

bool createGetRequest(HttpCommmunicatorInputParams& params, const std::string& url,
                      const std::stop_token& stop) {
  const auto token = awaitAccessToken(stop);
  // The host may have signed out from inside the last request.
  if (stop.stop_requested()) return false;
  if (!token) {
    kLog.warn("DownloadAsset : createGetRequest : Retry count exceeding 50");
    return false;
  }
  std::string requestId;
  StringUtils::GUIDString(requestId);
  params.url = url;
  params.requestHeaders.insert({{"X-Request-Id", requestId},
                                {"x-api-key", askContainerUi("getKRDClientID")},
                                {"Authorization", "Bearer " + *token}});
  return true;
}

AssetDownloader::AssetDownloader(std::string url, std::string targetDir, std::string targetFileName)
    : url(std::move(url)),
      targetDir(std::move(targetDir)),
      targetFileName(std::move(targetFileName)) {}

void AssetDownloader::setProxyCredentials(const std::string& user, const std::string& password) {
  proxyUser = user;
  proxyPassword = password;
}

bool AssetDownloader::downloadAsset() {
  try {
    errorInfo.type = transfer();
  } catch (...) {
    errorInfo.type = ErrorType::Request;
  }
  return errorInfo.type == ErrorType::None;
}

ErrorType AssetDownloader::transfer() {
  HttpCommmunicatorInputParams params;
  if (!createGetRequest(params, url, stop)) {
    if (stop.stop_requested()) return brokenOff();
    kLog.error("DownloadAsset : createGetRequest failed");
    return ErrorType::Request;
  }
  HttpServiceCommunicator communicator;
  if (!communicator.init(params)) {
    kLog.error("DownloadAsset : init failed");
    return ErrorType::Request;
  }
  communicator.setStopToken(stop);
  ErrorStruct error;
  const bool isDownloaded =
      !stop.stop_requested() && communicator.communicateWithServer(targetDir, targetFileName,
                                                                   proxyUser, proxyPassword, error);
  if (isDownloaded) return ErrorType::None;
  if (stop.stop_requested()) return brokenOff();

  errorInfo.extendedCode = static_cast<std::int32_t>(error.systemCode);
  kLog.error(
      "DownloadAsset : communicateWithServer failed : errorType : %d, extended error type : %d",
      error.errorCode, errorInfo.extendedCode);
  // Last: the host may sign out from inside the question whether it is online.
  return classify(error);
}
