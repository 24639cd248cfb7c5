#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "module/core/notification_manager_base.h"
#include "push_to_desktop/historical_notifications_fetcher.h"
#include "push_to_desktop/message_queue.h"
#include "push_to_desktop/module_thread.h"
#include "push_to_desktop/notification_base.h"
#include "utility/event_utils.h"
#include "utility/native_critical_section.h"
#include "utility/xml_parser.h"

/// The module that takes files from the user's other devices. From sign-in to sign-out it queues
/// the notifications that the host delivers, and one worker thread carries them out in turn.
///
/// The notification manager owns it, and calls `finalizeModule` before it deletes it. The host's
/// thread calls it, one message at a time, unless an operation says otherwise. A sign-out may also
/// come from inside any request of the module, on the thread of that request, while the host's
/// thread is in another call; one that overlaps a start leaves processing stopped.
///
/// No message waits for the network: only the worker takes the main lock, and a stop breaks off
/// the worker's download. The main lock is taken before any other. The thread-state lock and the
/// shared-data lock are held for one access, and never during a call to the host.
class PushToDesktopManager : public NotificationManagerBase {
 public:
  /// The notification manager's module; null before `initialize` and after `finalize`.
  /// Any thread may call it.
  static PushToDesktopManager* find();

  bool getModuleType(std::string& type) override;
  bool initializeModule(ModuleFunctionMapper& handlers) override;
  bool finalizeModule() override;
  bool processIncomingMessage(const std::string& name, const std::string& data) override;
  void readPreferences() override;

  // Starting and stopping.

  /// False when there is no thread for the worker. A sign-out that begins after the sign-in has
  /// counted `stopsSeen` stops, from inside one of its requests or on a thread of the session that
  /// runs, leaves processing stopped.
  bool startProcessing(std::uint64_t stopsSeen);
  /// Breaks off the notification in hand, and leaves the rest of its message: what the worker has
  /// not finished stays new on the server, for the next sign-in's fetch. Then it forgets all that
  /// was queued or handled; after a stop from inside a request of the worker or of the fetch, which
  /// cannot wait for its own thread, the next start or stop does that.
  bool stopProcessing();

  static bool registerMessagesWithCmdCntr();
  static bool registerMessagesWithGq();
  /// Fetches nothing unless processing runs.
  bool fetchHistoricalNotifications();
  bool startWorkerThread();

  // The module's own messages.

  /// A signal names notifications; this asks for their data.
  ProcessMessageOutput NotificationP2D(const std::string& signal);
  /// Queues the notifications, unless processing is stopped: then nobody is signed in. Nor does it
  /// queue an answer to a user who has signed out: a message whose notifications were all asked for
  /// in an earlier session, and not since.
  ProcessMessageOutput NotificationP2DData(const std::string& message);
  ProcessMessageOutput NotificationP2DHistorical(const std::string& answer);
  /// Brings the server's id of a feedback notification.
  ProcessMessageOutput PostNotificationResponse(const std::string& response);

  /// Replaces the cloud list, by an empty one when `xml` is not XML.
  bool updateCloudListWithIds(const std::string& xml);

  // The worker's own operations.

  /// The entry of the worker thread. Returns null.
  static void* WorkerThreadProc(void* module);
  /// Takes one notification through all its steps. False when it was refused or has to wait.
  bool parseNotification(const std::string& xml);

  // Any thread may call the rest.

  /// False for a cloud that is not listed or has no address.
  bool getServerURLForCloudId(const std::string& cloudId, std::string& url);
  /// Null when there is none. The object is valid while the caller holds the main lock.
  NotificationBase* getNotificationObject(const std::string& id);
  MessageQueue& getMessageQueue() { return queue; }

  void sendMessageToYTGToPostNotificationOnServer(const std::string& content,
                                                  const std::string& requestContext) const;
  /// An empty state or payload is left out.
  void sendMessageToYTGToUpdateNotification(const std::string& notificationId,
                                            const std::string& state,
                                            const std::string& payload) const;

  void wakeWorker();
  /// Whether processing runs: from a start to the next stop.
  bool CanContinueThread() const { return runFlag; }
  void setCanContinueThread(bool value) { runFlag = value; }
  /// Requested once a stop has begun. The worker's waits and its download give way to it.
  std::stop_token stopToken() const;

  /// A paused worker takes no message.
  bool IsThreadPaused();
  void SetFlagPauseThread(bool paused);
  bool pauseProcessing();
  bool resumeProcessing();

  /// The main lock.
  bool enterNativeCriticalSection();
  bool exitNativeCriticalSection();
  bool enterThreadStateNativeCriticalSection();
  bool exitThreadStateNativeCriticalSection();

 private:
  /// Shared only for the length of a call from the host's thread, during which the worker may drop
  /// the object.
  using Notification = std::shared_ptr<NotificationBase>;

  /// Returns the session's stop, not yet requested.
  std::stop_source markStopped();
  void endSession();
  Notification findNotification(const std::string& id);
  /// False, and nothing noted, while nobody is signed in.
  bool noteAsked(const std::vector<std::string>& ids);
  bool answersAnEndedSession(const TAVOUtils::XMLParser& message) const;

  void takeUserContext(const std::string& xml);
  void signIn();
  bool handleTrayClick(const std::string& moduleData);
  bool takeTimestampDrift(const std::string& xml);

  /// Returns whether the worker rests afterwards.
  bool handleNextMessage();
  void waitForWork();
  Notification createNotification();
  bool isNewRequest(NotificationBase& notification);
  bool carryOut(const Notification& notification);
  void expire(NotificationBase& notification) const;

  // The host's thread alone.
  bool isRegistered = false;
  std::string defaultAssetServerUrl;

  // The worker alone, while there is one.
  std::string lastError;  // of the notification handled last
  std::set<std::string> handledRequestIds;

  /// Held by the worker for the whole of one notification. No other thread takes it.
  TAVOUtils::NativeCriticalSection mainLock{"QVN.NotificationManager.P2D.LOCK.ID"};

  TAVOUtils::NativeCriticalSection threadStateLock{
      "QVN.NotificationManager.P2D.THREADSTATE.LOCK.ID"};
  bool pausedFlag = true;  // guarded by threadStateLock

  TAVOUtils::NativeCriticalSection sharedDataLock;
  std::map<std::string, std::string> cloudList;       // guarded by sharedDataLock; id to address
  std::string assetServerUrl;                         // guarded by sharedDataLock
  std::map<std::string, Notification> notifications;  // guarded by sharedDataLock; by their ids

  /// Serialises the start's and the stop's changes of the session, since a sign-out on a module
  /// thread may overlap a start. Never held during a request to the host or a join, so that such a
  /// sign-out always returns. Taken before the thread-state lock.
  mutable TAVOUtils::NativeCriticalSection sessionLock;
  std::atomic<bool> runFlag = false;  // set under sessionLock, and read without it
  /// One for each session: a start replaces a stopped one, when no worker is left to read it.
  std::stop_source stopSource;  // guarded by sessionLock
  /// Counts the stops that have begun. A start that sees it change has been overlapped by a
  /// sign-out, and starts nothing.
  std::atomic<std::uint64_t> stopsBegun = 0;  // raised under sessionLock
  /// The notifications whose data this session has asked for, and those that sessions which have
  /// ended asked for and nobody has asked for since. Their answers belong to a user who is gone.
  std::set<std::string> idsAsked;        // guarded by sessionLock
  std::set<std::string> idsAskedBefore;  // guarded by sessionLock
  MessageQueue queue{"QVN.NotificationManager.P2D.MessageQueue.LOCK.ID"};
  TAVOUtils::UniqueEvent wakeUp{TAVOUtils::EventUtils::CreateEvnt()};

  P2DHistoricalNotificationsFetcher historicalFetcher;
  p2d::ModuleThread worker;
};
