#include "module/core/notification_manager.h"

#include <algorithm>
#include <utility>

#include "module/core/host_messages.h"
#include "module/frame/host_components.h"
#include "module/frame/module_log.h"
#include "module/frame/refuse_inside_a_callback.h"
#include "utility/scope_exit.h"
#include "utility/xml_parser.h"

namespace {

constexpr ModuleLog kLog("NotificationManager");

/// There is one manager, so its id does not depend on the start-up XML.
constexpr const char* kInstanceID = "1";

std::string typeOf(NotificationManagerBase& module) {
  std::string type;
  module.getModuleType(type);
  return type;
}

}  // namespace

ProcessMessageManager* GetMessageManager() {
  return NotificationManager::GetInstance();
}

NotificationManager* NotificationManager::GetInstance() {
  static platform::Lasting<NotificationManager> instance;
  return &*instance;
}

int NotificationManager::initialize(const char* initXml, InitializationStructure* host) {
  kLog.trace("initialize called");
  if (started) {
    // The modules' threads may be reading everything else.
    connectToHost(*host);
    return 0;
  }

  platform::libraryIsRunning = true;
  // A start that throws is undone, or the modules would take messages without the clients.
  const TAVOUtils::ScopeExit undoUnlessStarted([this] {
    if (!started) deleteModules();
  });
  ProcessMessageManager::initialize(initXml, host);
  appletInstanceID = kInstanceID;
  registerHostMessages();
  initializeModules();
  startHostClients();
  started = true;
  return 0;
}

void NotificationManager::registerHostMessages() {
  using namespace hostMessages;
  using Self = NotificationManager;
  mFunctionMapper.add(kUserContextData, &Self::UserContextData);
  mFunctionMapper.add(kSignInComplete, &Self::SignInComplete);
  mFunctionMapper.add(kSignedOut, &Self::SignedOut);
  mFunctionMapper.add(kSigningOut, &Self::SigningOut);
  mFunctionMapper.add(kOnOSTrayAction, &Self::onOSTrayAction);
  mFunctionMapper.add(kProxyCredentialsUpdated, &Self::proxyCredentialsUpdated);
  mFunctionMapper.add(kNoNetworkErrorRetry, &Self::NoNetworkErrorRetry);
  mFunctionMapper.add(kNoNetworkErrorRetryCancel, &Self::NoNetworkErrorRetryCancel);
  mFunctionMapper.add(kUpdateCloudList, &Self::UpdateCloudList);
  mFunctionMapper.add(kTimestampDrift, &Self::TimestampDrift);
}

void NotificationManager::startHostClients() {
  ExternalGatewayBase* const hostGateway = getExternalGateway();
  const ContainerClientInfo containerInfo{.clientId = appletID,
                                          .clientVersion = appletVersion,
                                          .clientInstanceId = appletInstanceID,
                                          .targetId = applets::kContainerUI,
                                          .targetVersion = applets::kVersion};
  const ClientIdentity identity{appletID, appletVersion, appletInstanceID};
  containerClient = std::make_unique<ContainerClient>(containerInfo, hostGateway);
  cmdCntrClient = std::make_unique<CmdCntrClient>(hostGateway, identity);
  notificationManagerClient = std::make_unique<NotificationManagerClient>(hostGateway, identity);

  displayData.getAllLocalizedStrings(appletDIR + "/Resources/NotificationManager/Dictionary");
  analyticsManager.initialize();
}

int NotificationManager::finalize(const char* /*xml*/) {
  kLog.trace("finalize called");
  finalizeModules();
  deleteModules();
  return 0;
}

void NotificationManager::deleteModules() {
  started = false;
  platform::libraryIsRunning = false;
  // Unlisted first: neither a late message nor a module's destructor may find a deleted module.
  moduleFunctionMapper.clear();
  for (auto& module : std::exchange(modules, {})) module.reset();
}

bool NotificationManager::processMessage(const std::string& name, const std::string& xmlData,
                                         ProcessMessageOutput& output,
                                         const MessageObject& message) {
  return ProcessMessageManager::processMessage(name, xmlData, output, message) ||
         moduleFunctionMapper.invoke(name, xmlData, output);
}

bool NotificationManager::initializeModules() {
  addBuiltInModules();
  bool succeeded = true;
  for (const auto& module : modules) {
    succeeded = module->initializeModule(moduleFunctionMapper);
    if (!succeeded) kLog.error("Module initialization failed for module : %s", typeOf(*module));
  }
  return succeeded;
}

bool NotificationManager::finalizeModules() {
  bool succeeded = true;
  for (const auto& module : modules) {
    succeeded = module->finalizeModule();
    if (!succeeded) kLog.error("Module finalization failed for module : %s", typeOf(*module));
  }
  return succeeded;
}

NotificationManagerBase* NotificationManager::findModule(const std::string& type) const {
  const auto found =
      std::ranges::find_if(modules, [&](const auto& module) { return typeOf(*module) == type; });
  return found == modules.end() ? nullptr : found->get();
}

void NotificationManager::delegateIncomingMessage(const std::string& name,
                                                  const std::string& data) {
  for (const auto& module : modules) module->processIncomingMessage(name, data);
}

ProcessMessageOutput NotificationManager::handOn(const char* name, const std::string& payload) {
  delegateIncomingMessage(name, payload);
  return ProcessMessageOutput::kSuccess;
}

ProcessMessageOutput NotificationManager::UserContextData(const std::string& payload) {
  return handOn(hostMessages::kUserContextData, payload);
}

ProcessMessageOutput NotificationManager::SignInComplete(const std::string& payload) {
  if (refuseInsideACallback("\"SignInComplete\"")) return ProcessMessageOutput::kFailure;
  kLog.debug("Received signin complete event for NotificationManager...");
  return handOn(hostMessages::kSignInComplete, payload);
}

ProcessMessageOutput NotificationManager::SignedOut(const std::string& payload) {
  kLog.debug("Received signout event for NotificationManager...");
  return handOn(hostMessages::kSignedOut, payload);
}

ProcessMessageOutput NotificationManager::SigningOut(const std::string& payload) {
  kLog.debug("Received SigningOut event for NotificationManager...");
  return handOn(hostMessages::kSigningOut, payload);
}

ProcessMessageOutput NotificationManager::onOSTrayAction(const std::string& payload) {
  TAVOUtils::XMLParser action;
  std::string addressee;
  if (!action.initWithXMLString(payload) ||
      !action.stringValueForXQuery("//data/module", addressee)) {
    return ProcessMessageOutput::kFailure;
  }
  void* dataNode = action.getNodeForXQuery("//data/moduleData");
  std::string data;
  if (!dataNode || !action.getXMLStringOfNode(dataNode, data)) {
    return ProcessMessageOutput::kFailure;
  }

  for (const auto& module : modules) {
    if (std::string type; module->getModuleType(type) && type == addressee) {
      module->processIncomingMessage(hostMessages::kOnOSTrayAction, data);
    }
  }
  return ProcessMessageOutput::kSuccess;
}

ProcessMessageOutput NotificationManager::proxyCredentialsUpdated(const std::string& payload) {
  kLog.debug("Received proxyCredentialsUpdated event for NotificationManager...");
  return handOn(hostMessages::kProxyCredentialsUpdated, payload);
}

ProcessMessageOutput NotificationManager::NoNetworkErrorRetry(const std::string& payload) {
  kLog.debug("Received NoNetworkErrorRetry event for NotificationManager...");
  return handOn(hostMessages::kNoNetworkErrorRetry, payload);
}

ProcessMessageOutput NotificationManager::NoNetworkErrorRetryCancel(const std::string& payload) {
  kLog.debug("Received NoNetworkErrorRetryCancel event for NotificationManager...");
  return handOn(hostMessages::kNoNetworkErrorRetryCancel, payload);
}

ProcessMessageOutput NotificationManager::UpdateCloudList(const std::string& payload) {
  kLog.debug("Received UpdateCloudList event for NotificationManager...");
  return handOn(hostMessages::kUpdateCloudList, payload);
}

ProcessMessageOutput NotificationManager::TimestampDrift(const std::string& payload) {
  kLog.debug("Received TimestampDrift event for NotificationManager...");
  return handOn(hostMessages::kTimestampDrift, payload);
}

std::string NotificationManager::getUserID() const {
  const std::lock_guard guard(sessionLock);
  return userID;
}

void NotificationManager::setUserID(const std::string& id) {
  const std::lock_guard guard(sessionLock);
  userID = id;
}

std::string NotificationManager::getDeviceId() const {
  const std::lock_guard guard(sessionLock);
  return deviceId;
}

void NotificationManager::setDeviceId(const std::string& id) {
  const std::lock_guard guard(sessionLock);
  deviceId = id;
}

std::int64_t NotificationManager::getLatestServerTime() const {
  const std::lock_guard guard(sessionLock);
  return latestServerTime;
}

void NotificationManager::setLatestServerTime(std::int64_t milliseconds) {
  const std::lock_guard guard(sessionLock);
  latestServerTime = milliseconds;
}

std::string NotificationManager::sendSyncMessageToOWK(const std::string& message,
                                                      const std::string& xmlData) {
  return sendSyncMessageToApplet(applets::kAnalytics, applets::kVersion, message, xmlData);
}

void NotificationManager::sendAsyncMessageToGq(const std::string& message,
                                               const std::string& xmlData) {
  sendAsyncMessageToApplet(applets::kNotificationEngine, applets::kVersion, message, xmlData);
}
