#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "push_to_desktop/asset_downloader.h"
#include "push_to_desktop/push_to_desktop_notification_base.h"
#include "push_to_desktop/push_to_desktop_notification_utility.h"

/// The payload's "asset".
struct P2DAssetDetails {
  std::string uri;  ///< its path on the asset server
  std::string type;
  std::string name;
  std::string thumbnail;
  std::string defaultLaunch = "true";
  std::string cloudId;
};

/// One of the payload's "targets".
struct P2DNotificationTargetsInfo {
  std::string type;
  std::string identifier;      ///< the product code
  std::string productVersion;  ///< of the installation that the launch chose
  std::string productPath;     ///< likewise; a target that has one counts as launched
  std::vector<std::string> args;
  std::string contextType;
  std::string contextSubtype;
  std::string contextState;
};

/// A placeholder in a launch argument.
enum class P2DTokenType { AssetPath = 0, Locale = 1, None = 2 };

namespace Asset_Launch {

enum class ErrorCode {
  NotInstalled = 0,
  ExecutableMissing = 1,
  CannotOpen = 2,
  InvalidProduct = 3,
  NoProductInfo = 4,
  RetryOrOther = 5,
};

struct ErrorInfo {
  ErrorCode code = ErrorCode::RetryOrOther;
  std::string productName;  ///< empty unless an installation was chosen and failed
};

}  // namespace Asset_Launch

/// A file that the user has sent from another device. It checks the notification, downloads the
/// file, opens it with the products named, and tells the sender and the user how that went.
/// The module owns it, and the worker calls it.
class P2DOpenAsset : public PushToDesktopNotificationBase {
 public:
  /// Refuses a notification that has been dealt with, is too old, or names an unsafe path.
  bool parseNotification(const std::string& xml) override;

  /// A click has no effect.
  bool handleOSNotificationClick(const std::string& /*data*/) override { return true; }

  /// False only when the download fails. If the user can help with that, the worker is paused. A
  /// stop of processing breaks it off at whatever step it comes, a request of the host included: it
  /// fails with the error "Stopped", and nobody is told.
  bool execute() override;

  bool getPropertyVal(const std::string& name, std::string& value) override;

  /// True when there is none.
  bool getLastError(std::string& error) override;

  void setResponseNotificationId(const std::string& id) override;

  /// Both fail only on an integer that does not fit in 32 bits. Key paths start afresh in a target.
  bool traverseJSON(Json::Value& value, const std::string& prefix, std::string& text) override;
  bool traverseJSONTarget(Json::Value& value, const std::string& prefix, std::string& text,
                          P2DNotificationTargetsInfo& target);

  bool checkIfURIValid() const;

  P2DAssetDetails getP2DAssetDetails() const { return asset; }
  P2DNotificationSourceDetails getP2DNotificationSourceDetails() const { return source; }
  std::vector<P2DNotificationTargetsInfo> getP2DNotificationTargetsInfo() const { return targets; }

  bool processNotification(bool launchesTargets);

  /// Downloads the asset into a new folder, which stays. A stop of processing breaks it off.
  bool downloadAsset(std::string& assetPath, Asset_Downloader::ErrorInfo& error);
  void handleDownloadError(Asset_Downloader::ErrorInfo error);

  /// One attempt. True with `retry` set means that it is too early to tell.
  bool launchAsset(const std::string& assetPath, P2DNotificationTargetsInfo& target, bool& retry,
                   Asset_Launch::ErrorInfo& error);
  void handleAssetLaunchError(const Asset_Launch::ErrorInfo& error);

  /// Chooses from the apps panel's reply the newest installation that is active or can be started,
  /// or else the newest. False when it has neither a path nor a name.
  bool getProductToLaunchWith(const std::string& reply, std::string& path, std::string& name,
                              std::string& version, bool& isActive);

  /// "[ASSET_PATH]" goes before "[LOCALE]", wherever they stand.
  void findToken(const std::string& argument, unsigned long& position, P2DTokenType& tokenType);

 private:
  bool isAcceptable(const std::string& xml);
  bool hasExpired() const;

  /// Requested once processing stops; never outside the module.
  static std::stop_token processingStop();
  /// Ends a notification that a stop of processing has broken off. Returns false.
  bool breakOff(const char* stage);

  std::optional<std::string> findAssetServer() const;

  /// Reports how it ended. False when a stop of processing broke it off: then it reports nothing.
  bool launchTarget(const std::string& assetPath, P2DNotificationTargetsInfo& target);
  bool launchInstallation(const std::string& reply, const std::string& assetPath,
                          P2DNotificationTargetsInfo& target, bool& retry,
                          Asset_Launch::ErrorInfo& error);
  /// Nothing when the product was started.
  std::optional<Asset_Launch::ErrorCode> startProduct(const std::string& assetPath,
                                                      const P2DNotificationTargetsInfo& target);
  std::string fillInArgument(std::string argument, const std::string& assetPath);

  void reportProgress(const char* stage, const char* status, const ErrorDetails& error = {});

  std::string lastError;
  PushToDesktopNotificationUtility feedbackUtility;
  std::string requestId;
  std::string expireIn = "43200000";  // in milliseconds; empty for never
  P2DAssetDetails asset;
  P2DNotificationSourceDetails source;
  std::vector<P2DNotificationTargetsInfo> targets;
};
