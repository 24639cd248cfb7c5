// The module's life, and the state that its threads share.

#include "push_to_desktop/push_to_desktop_manager.h"

#include <algorithm>

#include "module/clients/prefs_manager_wrapper.h"
#include "module/core/notification_manager.h"
#include "module/frame/host_components.h"
#include "module/frame/module_log.h"
#include "push_to_desktop/protocol.h"

using TAVOUtils::AutoAcquireCriticalSection;

namespace {

constexpr ModuleLog kLog("NotificationManager");

/// Empty when the local configuration names none.
std::string configuredAssetServer() {
  NotificationManager& manager = *NotificationManager::GetInstance();
  PrefsManagerWrapper preferences(manager.getExternalGateway(),
                                  {.clientId = manager.getAppletID(),
                                   .clientVersion = manager.getAppletVersion(),
                                   .clientInstanceId = manager.getAppletInstanceID(),
                                   .targetId = applets::kPreferences,
                                   .targetVersion = applets::kVersion,
                                   .appID = p2d::kPreferenceDomain});
  if (!preferences.initLocalConfig()) return "";
  return preferences.getNamespaceProperty("vexo.notificationManager", "P2DAssetServerURL", "");
}

}  // namespace

PushToDesktopManager* PushToDesktopManager::find() {
  return NotificationManager::GetInstance()->getPushToDesktopManagerObj();
}

bool PushToDesktopManager::getModuleType(std::string& type) {
  type = p2d::kModuleType;
  return true;
}

bool PushToDesktopManager::initializeModule(ModuleFunctionMapper& handlers) {
  handlers.add(p2d::kSignalMessage, &PushToDesktopManager::NotificationP2D, this);
  handlers.add(p2d::kDataMessage, &PushToDesktopManager::NotificationP2DData, this);
  handlers.add(p2d::kHistoricalMessage, &PushToDesktopManager::NotificationP2DHistorical, this);
  handlers.add(p2d::kPostResponseMessage, &PushToDesktopManager::PostNotificationResponse, this);
  defaultAssetServerUrl = p2d::kBuiltInAssetServerUrl;
  readPreferences();
  return true;
}

void PushToDesktopManager::readPreferences() {
  const std::string configured = configuredAssetServer();
  if (!configured.empty()) defaultAssetServerUrl = configured;
  kLog.trace("Default P2DAssetsServerURL is %s", defaultAssetServerUrl);
}

bool PushToDesktopManager::finalizeModule() {
  kLog.trace("PushToDesktopManager::finalizeModule");
  stopProcessing();
  isRegistered = false;
  return true;
}

bool PushToDesktopManager::startProcessing(std::uint64_t stopsSeen) {
  kLog.info("PushToDesktopManager::startProcessing");
  // A sign-out on the thread of the worker or of the fetch may have left the last session
  // unfinished. Once it is ended, no thread of it is left to sign out during this start.
  if (!CanContinueThread()) endSession();
  if (!isRegistered) registerMessagesWithCmdCntr();
  registerMessagesWithGq();
  isRegistered = true;
  {
    const AutoAcquireCriticalSection guard(sessionLock);
    // Signed out from inside a request of this start, or on a thread of the session that runs.
    if (stopsBegun != stopsSeen) return true;
    if (!CanContinueThread()) stopSource = std::stop_source();
    resumeProcessing();
    setCanContinueThread(true);
  }
  const bool hasWorker = startWorkerThread();
  fetchHistoricalNotifications();
  return hasWorker;
}

bool PushToDesktopManager::stopProcessing() {
  kLog.info("PushToDesktopManager::stopProcessing");
  // Breaks off the worker's download and its waits. Not under the session lock: what gives way to
  // the stop may call the host.
  markStopped().request_stop();
  wakeWorker();
  // A sign-out from inside one of the requests of the worker or of the fetch cannot wait for its
  // own thread. The next start or stop does the rest.
  if (!worker.isCallingThread() && !historicalFetcher.isOnFetchThread()) endSession();
  return true;
}

std::stop_source PushToDesktopManager::markStopped() {
  const AutoAcquireCriticalSection guard(sessionLock);
  ++stopsBegun;
  // Cleared first: a worker woken by the event must find that it is to end.
  setCanContinueThread(false);
  pauseProcessing();
  historicalFetcher.setCanContinueFetch(false);
  idsAskedBefore.merge(idsAsked);
  idsAsked.clear();
  return stopSource;
}

void PushToDesktopManager::endSession() {
  worker.join();
  historicalFetcher.resetHistoricalP2DNotifications();
  // Only now: until they had ended, both threads could add to the queue.
  queue.clearQueue();
  handledRequestIds.clear();
  const AutoAcquireCriticalSection guard(sharedDataLock);
  notifications.clear();
}

bool PushToDesktopManager::fetchHistoricalNotifications() {
  kLog.debug("PushToDesktopManager::fetchHistoricalNotifications");
  // Not under the lock: the last fetch may sign out from inside its request.
  historicalFetcher.resetHistoricalP2DNotifications();
  const AutoAcquireCriticalSection guard(sessionLock);
  // A stop may have come meanwhile, from a thread of the session, and only a start sets the flag.
  if (!CanContinueThread()) return false;
  historicalFetcher.FetchP2DNotifications(this);
  return true;
}

bool PushToDesktopManager::startWorkerThread() {
  if (worker.start([this] { WorkerThreadProc(this); })) return true;
  kLog.error("Failed to start the worker Thread for Push To Desktop");
  return false;
}

bool PushToDesktopManager::getServerURLForCloudId(const std::string& cloudId, std::string& url) {
  const AutoAcquireCriticalSection guard(sharedDataLock);
  if (cloudId.empty() || !cloudList.contains(cloudId)) return false;
  url = cloudList.at(cloudId);
  return !url.empty();
}

NotificationBase* PushToDesktopManager::getNotificationObject(const std::string& id) {
  return findNotification(id).get();
}

PushToDesktopManager::Notification PushToDesktopManager::findNotification(const std::string& id) {
  const AutoAcquireCriticalSection guard(sharedDataLock);
  const auto entry = notifications.find(id);
  return entry == notifications.end() ? nullptr : entry->second;
}

std::stop_token PushToDesktopManager::stopToken() const {
  const AutoAcquireCriticalSection guard(sessionLock);
  return stopSource.get_token();
}

bool PushToDesktopManager::noteAsked(const std::vector<std::string>& ids) {
  const AutoAcquireCriticalSection guard(sessionLock);
  if (!CanContinueThread()) return false;
  for (const std::string& id : ids) {
    idsAskedBefore.erase(id);
    idsAsked.insert(id);
  }
  return true;
}

bool PushToDesktopManager::answersAnEndedSession(const TAVOUtils::XMLParser& message) const {
  const AutoAcquireCriticalSection guard(sessionLock);
  return std::ranges::all_of(message.nodesForXQuery(p2d::kNotificationsQuery), [&](void* element) {
    const auto fields = message.getMapFromNode(element);
    return fields.contains("notification-id") &&
           idsAskedBefore.contains(fields.at("notification-id"));
  });
}

void PushToDesktopManager::wakeWorker() {
  TAVOUtils::EventUtils::SetEvnt(wakeUp.get());
}

bool PushToDesktopManager::IsThreadPaused() {
  const AutoAcquireCriticalSection guard(threadStateLock);
  return pausedFlag;
}

void PushToDesktopManager::SetFlagPauseThread(bool paused) {
  const AutoAcquireCriticalSection guard(threadStateLock);
  pausedFlag = paused;
}

bool PushToDesktopManager::pauseProcessing() {
  SetFlagPauseThread(true);
  return true;
}

bool PushToDesktopManager::resumeProcessing() {
  SetFlagPauseThread(false);
  return true;
}

bool PushToDesktopManager::enterNativeCriticalSection() {
  mainLock.enter();
  return true;
}

bool PushToDesktopManager::exitNativeCriticalSection() {
  mainLock.leave();
  return true;
}

bool PushToDesktopManager::enterThreadStateNativeCriticalSection() {
  threadStateLock.enter();
  return true;
}

bool PushToDesktopManager::exitThreadStateNativeCriticalSection() {
  threadStateLock.leave();
  return true;
}
