#pragma once

#include <string_view>

#include "push_to_desktop/build_settings.h"

/// The words that several classes exchange with the host, the service or one another.
namespace p2d {

inline constexpr const char* kModuleType = "PushToDesktop";
inline constexpr const char* kPushSubType = "asset.desktop.push";

// The module's own messages. A request names one as the namespace of its answer.
inline constexpr const char* kSignalMessage = "vexo.NotificationManager.P2D.Notifications";
inline constexpr const char* kDataMessage = "vexo.NotificationManager.P2D.Notifications.Data";
inline constexpr const char* kHistoricalMessage =
    "vexo.NotificationManager.P2D.Notifications.Historical";
inline constexpr const char* kPostResponseMessage =
    "vexo.NotificationManager.P2D.PostNotification.Response";

/// Selects the notifications of a queued message.
inline constexpr const char* kNotificationsQuery = "//notifications/notification";

// The states of a notification.
inline constexpr const char* kStateNew = "NEW";
inline constexpr const char* kStateComplete = "COMPLETE";
inline constexpr const char* kStateHandled = "HANDLED";
inline constexpr const char* kStateExpired = "EXPIRED";

// The stages in a progress report.
inline constexpr const char* kStageProcessingNotification = "PROCESSING_NOTIFICATION";
inline constexpr const char* kStageDownloading = "DOWNLOADING_ASSET";
inline constexpr const char* kStageDownloaded = "DOWNLOAD_COMPLETE";
inline constexpr const char* kStageLaunching = "PROCESSING_ASSET";
inline constexpr const char* kStageLaunched = "LAUNCH_COMPLETE";

// The statuses of a stage.
inline constexpr const char* kStatusInProgress = "INPROGRESS";
inline constexpr const char* kStatusSuccess = "SUCCESS";
inline constexpr const char* kStatusError = "ERROR";

/// The key under which a notification object is told the asset server.
inline constexpr const char* kAssetServerKey = "P2DAssetsServerURL";

// What `getPropertyVal` answers.
inline constexpr const char* kRequestIdProperty = "REQUEST_ID";
inline constexpr const char* kSourceIdProperty = "SOURCE_ID";
inline constexpr const char* kLaunchedTargetsProperty = "TARGETS_LIST";
inline constexpr const char* kDesiredTargetsProperty = "DESIRED_TARGETS_LIST";

// What `getLastError` answers.
inline constexpr const char* kGenericError = "GENERIC_ERROR";
inline constexpr const char* kDiskPermissionError = "DISK_PERMISSION_ERROR";
inline constexpr const char* kDiskSpaceError = "DISK_SPACE_ERROR";
inline constexpr const char* kNoNetworkError = "NoNetworkError";
inline constexpr const char* kProxyAuthenticationError = "ProxyAuthentication";
/// A stop broke the download off. Nobody is told.
inline constexpr const char* kStoppedError = "Stopped";

constexpr bool isPush(std::string_view type, std::string_view subType) {
  return type == kNotificationType && subType == kPushSubType;
}

/// Whether a notification in this state has been dealt with.
constexpr bool isFinished(std::string_view state) {
  return state == kStateHandled || state == kStateExpired;
}

/// Whether the notification is tried again once the user has answered.
constexpr bool waitsForUser(std::string_view error) {
  return error == kNoNetworkError || error == kProxyAuthenticationError;
}

}  // namespace p2d
