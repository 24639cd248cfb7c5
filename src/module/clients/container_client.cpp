#include "module/clients/container_client.h"

#include <utility>

#include "module/frame/host_components.h"
#include "utility/strings/string_utils.h"

ContainerClient::ContainerClient(const ContainerClientInfo& info, ExternalGatewayBase* gateway)
    : identity{info.clientId, info.clientVersion, info.clientInstanceId},
      targetId(info.targetId),
      targetVersion(info.targetVersion),
      targetType(info.targetType.empty() ? targetTypes::kApplet : info.targetType),
      gateway(gateway) {}

std::string ContainerClient::sendMessageFromClient(const std::string& message,
                                                   const std::string& xmlData, bool isAsync,
                                                   bool mainThread) {
  MessageObject request = identity.newRequest(targetType, message, xmlData);
  request.targetID = targetId;
  request.targetVersion = targetVersion;
  request.isAsync = isAsync;
  request.mainThread = mainThread;
  return gateway->sendMessageToHost(request);
}

std::string ContainerClient::ask(const char* message, Mode mode, const std::string& xmlData) {
  return sendMessageFromClient(message, xmlData, mode != Mode::Sync,
                               mode == Mode::AsyncOnMainThread);
}

bool ContainerClient::confirms(const char* message, Mode mode, const std::string& xmlData) {
  return ask(message, mode, xmlData) == "true";
}

void ContainerClient::fillClientInfo(ActionReceiverClientInfo& info) const {
  info = {identity.sourceID, identity.sourceVersion, identity.sourceInstanceID};
}

std::string ContainerClient::withReceiver(auto& record) const {
  if (autoFillClientInfo) fillClientInfo(record.actionReceiverClientInfo);
  return record.toXmlString();
}

// Records.

bool ContainerClient::showAlert(AlertData& alert) {
  return confirms("ShowAlert", Mode::Sync, withReceiver(alert));
}

bool ContainerClient::ShowContinueOfflineBar(AlertData& alert) {
  return confirms("ShowContinueOfflineBar", Mode::Sync, withReceiver(alert));
}

bool ContainerClient::showAlertWithList(AlertWithListData& data) {
  return confirms("ShowAlertWithList", Mode::Async, withReceiver(data));
}

bool ContainerClient::showStatusBar(StatusBarData& data) {
  return confirms("ShowStatusBar", Mode::Async, withReceiver(data));
}

bool ContainerClient::showTrayNotification(TrayNotificationData& data, bool forceFillClientInfo) {
  if (forceFillClientInfo) fillClientInfo(data.actionReceiverClientInfo);
  return confirms("ShowTrayNotification", Mode::Async, withReceiver(data));
}

bool ContainerClient::updateDock(DockData& data) {
  return confirms("UpdateDock", Mode::Async, data.toXmlString());
}

bool ContainerClient::pinNavigationTab(PinData& data) {
  return confirms("PinNavigationTab", Mode::Async, data.toXmlString());
}

bool ContainerClient::showHeaderBar(HeaderBarData& data) {
  return confirms("ShowHeaderBar", Mode::Async, data.toXmlString());
}

bool ContainerClient::changeNotificationIcon(NotificationIconData& data) {
  return confirms("ChangeNotificationIcon", Mode::Async, data.toXmlString());
}

// Bars.

bool ContainerClient::hideStatusBar() {
  return confirms("HideStatusBar", Mode::Async);
}

bool ContainerClient::hideHeaderBar() {
  return confirms("HideHeaderBar", Mode::Async);
}

bool ContainerClient::showNavigationBar() {
  return confirms("ShowNavigationBar", Mode::Async);
}

bool ContainerClient::hideNavigationBar() {
  return confirms("HideNavigationBar", Mode::Async);
}

bool ContainerClient::showBottomBarWithClose(const std::string& data) {
  return confirms("ShowBottomBarWithClose", Mode::Async, data);
}

bool ContainerClient::removeBottomBarWithClose(const std::string& data) {
  return confirms("RemoveBottomBarWithClose", Mode::Async, data);
}

void ContainerClient::doHostFileSanityCheckAndShowErrorIfAny(const std::string& data) {
  ask("DoHostFileSanityCheckAndShowErrorIfAny", Mode::Async, data);
}

void ContainerClient::removeHostFileIssueUIBar() {
  ask("RemoveHostFileIssueUIBar", Mode::Async, "");
}

// Windows and dialogs.

bool ContainerClient::ShowContainerWindow() {
  return confirms("ShowContainerWindow", Mode::Sync);
}

bool ContainerClient::ShowFileOpenDialog() {
  return confirms("ShowFileOpenDialog", Mode::AsyncOnMainThread);
}

bool ContainerClient::ShowFileOpenDialog(const std::string& data) {
  return confirms("ShowFileOpenDialogWithData", Mode::AsyncOnMainThread, data);
}

bool ContainerClient::ShowProxyDialog() {
  return confirms("ShowProxyDialog", Mode::Async);
}

bool ContainerClient::ShowReLaunchDialog() {
  return confirms("ShowReLaunchDialog", Mode::Sync);
}

bool ContainerClient::showWaitingSpinnerToUI() {
  return confirms("ShowWaitingSpinner", Mode::Sync, "");
}

bool ContainerClient::showPII() {
  return ask("showPII", Mode::Sync) != "PII_ShowingNow";
}

// What the user may do.

bool ContainerClient::enableSignOut() {
  return confirms("EnableSignOut", Mode::Async);
}

bool ContainerClient::disableSignOut() {
  return confirms("DisableSignOut", Mode::Async);
}

bool ContainerClient::enableMainWindowToHide() {
  return confirms("EnableMainWindowToHide", Mode::Async);
}

bool ContainerClient::disableMainWindowToHide() {
  return confirms("DisableMainWindowToHide", Mode::Async);
}

bool ContainerClient::enableQuit() {
  return confirms("EnableQuit", Mode::Async);
}

bool ContainerClient::disableQuit() {
  return confirms("DisableQuit", Mode::Async);
}

bool ContainerClient::enablePreferences() {
  return confirms("EnablePreferences", Mode::Async);
}

bool ContainerClient::disablePreferences() {
  return confirms("DisablePreferences", Mode::Async);
}

// Actions.

bool ContainerClient::openHelpLink() {
  return confirms("OpenHelpLink", Mode::Async);
}

int ContainerClient::openKRDJumpUrl(KRDJumpUrlData& data) {
  return StringUtils::NativeStringToInt(ask("OpenKRDJumpURL", Mode::Sync, data.toXmlString()));
}

std::string ContainerClient::launchKRDJumpUrl(const std::string& data) {
  return ask("LaunchKRDJumpURL", Mode::Sync, data);
}

bool ContainerClient::doSelfUpdate(SelfUpdateData& data) {
  return confirms("DoSelfUpdate", Mode::Sync, data.toXmlString());
}

bool ContainerClient::restartHalvix() {
  return confirms("RestartHalvix", Mode::Async);
}

// Questions.

bool ContainerClient::isOfflineMode() {
  return confirms("IsOfflineMode", Mode::Sync);
}

std::string ContainerClient::currentNotificationIcon() {
  return ask("CurrentNotificationIcon", Mode::Sync, "");
}

bool ContainerClient::getProfileDataXml(std::string& out) {
  out = ask("GetUserProfileXml", Mode::Sync, "");
  return !out.empty();
}

bool ContainerClient::getProxyCredentials(ProxyCredentials& creds) {
  const std::string reply = ask("GetProxyCredentials", Mode::Sync);
  return !reply.empty() && creds.fromXmlString(reply);
}

bool ContainerClient::getConfigParams(const std::string& request, std::string& out) {
  std::string reply = ask("GetConfigParams", Mode::Sync, request);
  if (reply.empty()) return false;
  out = std::move(reply);
  return true;
}
