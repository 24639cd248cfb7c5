#pragma once

#include <string>

#include "module/clients/client_identity.h"
#include "module/clients/container_records.h"
#include "module/frame/external_gateway_base.h"
#include "module/records/alert_data.h"
#include "module/records/alert_with_list_data.h"
#include "module/records/dock_data.h"
#include "module/records/header_bar_data.h"
#include "module/records/notification_icon_data.h"
#include "module/records/pin_data.h"
#include "module/records/status_bar_data.h"
#include "module/records/tray_notification_data.h"

struct ContainerClientInfo {
  std::string clientId;
  std::string clientVersion;
  std::string clientInstanceId;
  std::string targetId;
  std::string targetVersion;
  std::string targetType;  // empty stands for "Applet"
};

/// The client of the host's container UI. The notification manager owns it, and any thread may call
/// it. Unless it says otherwise, a request returns whether the container replied exactly "true".
class ContainerClient {
 public:
  ContainerClient(const ContainerClientInfo& info, ExternalGatewayBase* gateway);
  virtual ~ContainerClient() = default;

  /// Every request goes through here. Returns the reply.
  virtual std::string sendMessageFromClient(const std::string& message, const std::string& xmlData,
                                            bool isAsync, bool mainThread);

  /// Makes this client the receiver of the user's action.
  void fillClientInfo(ActionReceiverClientInfo& info) const;

  // Records. One that names a receiver gets this client as its receiver, and keeps it.

  bool showAlert(AlertData& alert);
  bool ShowContinueOfflineBar(AlertData& alert);
  bool showAlertWithList(AlertWithListData& data);
  bool showStatusBar(StatusBarData& data);
  bool showTrayNotification(TrayNotificationData& data, bool forceFillClientInfo);
  bool updateDock(DockData& data);
  bool pinNavigationTab(PinData& data);
  bool showHeaderBar(HeaderBarData& data);
  bool changeNotificationIcon(NotificationIconData& data);

  // Bars.

  bool hideStatusBar();
  bool hideHeaderBar();
  bool showNavigationBar();
  bool hideNavigationBar();
  bool showBottomBarWithClose(const std::string& data);
  bool removeBottomBarWithClose(const std::string& data);
  void doHostFileSanityCheckAndShowErrorIfAny(const std::string& data);
  void removeHostFileIssueUIBar();

  // Windows and dialogs.

  bool ShowContainerWindow();
  bool ShowFileOpenDialog();
  bool ShowFileOpenDialog(const std::string& data);
  bool ShowProxyDialog();
  bool ShowReLaunchDialog();
  bool showWaitingSpinnerToUI();
  /// False only when the container says that it is showing it now.
  bool showPII();

  // What the user may do.

  bool enableSignOut();
  bool disableSignOut();
  bool enableMainWindowToHide();
  bool disableMainWindowToHide();
  bool enableQuit();
  bool disableQuit();
  bool enablePreferences();
  bool disablePreferences();

  // Actions.

  bool openHelpLink();
  /// Returns the number that the reply begins with.
  int openKRDJumpUrl(KRDJumpUrlData& data);
  std::string launchKRDJumpUrl(const std::string& data);
  bool doSelfUpdate(SelfUpdateData& data);
  bool restartHalvix();

  // Questions.

  bool isOfflineMode();
  std::string currentNotificationIcon();
  /// `out` receives the reply; false when that is empty.
  bool getProfileDataXml(std::string& out);
  /// False when the reply is not XML.
  bool getProxyCredentials(ProxyCredentials& creds);
  /// An empty reply gives false and leaves `out` as it was.
  bool getConfigParams(const std::string& request, std::string& out);

 protected:
  /// A derived client clears this to send records with the receiver that the caller gave them.
  bool autoFillClientInfo = true;

 private:
  enum class Mode { Sync, Async, AsyncOnMainThread };

  static constexpr const char* kNoArguments = "<container/>";

  std::string ask(const char* message, Mode mode, const std::string& xmlData = kNoArguments);
  bool confirms(const char* message, Mode mode, const std::string& xmlData = kNoArguments);
  /// The record's XML. While `autoFillClientInfo` is set, this client becomes its receiver first.
  std::string withReceiver(auto& record) const;

  const ClientIdentity identity;
  const std::string targetId;
  const std::string targetVersion;
  const std::string targetType;
  ExternalGatewayBase* const gateway;
};
