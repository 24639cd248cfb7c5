#pragma once

/// The kinds of component that a message can address.
namespace targetTypes {
inline constexpr const char* kApplet = "Applet";
inline constexpr const char* kCommandCentre = "CmdCtr";
inline constexpr const char* kContainer = "Container";
inline constexpr const char* kCore = "Core";
inline constexpr const char* kProcessContainer = "ProcessExe";
}  // namespace targetTypes

/// The ids of the host's applets.
namespace applets {
inline constexpr const char* kAnalytics = "Analytics_CoreExt";
inline constexpr const char* kAppsPanel = "AppsPanel_BL";
inline constexpr const char* kContainerUI = "WyContainer_BL";
inline constexpr const char* kLocalization = "LocManager_CoreExt";
inline constexpr const char* kNotificationEngine = "PXREngine";
inline constexpr const char* kNotificationService = "YTMClient_CoreExt";
inline constexpr const char* kPreferences = "WyPrefs_CoreExt";
inline constexpr const char* kTrayNotifications = "TrayNotificationManager_CoreExt";

/// The version in which the module addresses each of them.
inline constexpr const char* kVersion = "1.0";
}  // namespace applets
