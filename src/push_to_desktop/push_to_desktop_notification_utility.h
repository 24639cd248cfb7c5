#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "utility/native_critical_section.h"

/// The payload's "source": the device that sent a notification.
struct P2DNotificationSourceDetails {
  std::string id;
  std::string context;
};

/// The error in a report. One without a type is no error.
struct ErrorDetails {
  std::string type;
  std::string code;
};

/// One progress update. One without a stage is no update.
struct ResponseDetails {
  std::string state;
  std::string stage;
  std::string status;
  ErrorDetails errorDetails;
};

/// Tells the sending device how its notification fares: it posts one feedback notification and
/// updates that stage by stage. An update needs the id that the server gives to the post, so the
/// latest is held back until that arrives.
///
/// The notification object owns it. The worker reports; the host's thread brings the id. Reports
/// reach the host in the order of their stages, one at a time, and no lock is held while the host
/// takes one: the host may sign out from inside it, and that stop waits for the worker. Once a stop
/// of processing has begun, nothing more is sent.
class PushToDesktopNotificationUtility {
 public:
  PushToDesktopNotificationUtility() = default;
  PushToDesktopNotificationUtility(const std::string& requestId, const std::string& notificationId,
                                   const P2DNotificationSourceDetails& sourceDetails,
                                   const std::string& appIdentifier);

  /// Comes before the post.
  void setResponseNotificationRelatedInformation(const std::string& requestId,
                                                 const std::string& notificationId,
                                                 const P2DNotificationSourceDetails& sourceDetails,
                                                 const std::string& appIdentifier);

  void postServerNotificationForFeedback(const std::string& stage, const std::string& status,
                                         const ErrorDetails& errorDetails) const;
  void updateServerNotificationForFeedback(const std::string& state, const std::string& stage,
                                           const std::string& status,
                                           const ErrorDetails& errorDetails);

  /// The report as compact JSON.
  std::string generatePayloadForServerNotification(const std::string& stage,
                                                   const std::string& status,
                                                   const ErrorDetails& errorDetails) const;

  /// Stores the server's id and sends the update that was held back. No other update comes between.
  /// Any thread may call it.
  void handOverResponseNotificationId(const std::string& id);

  void setResponseNotificationId(const std::string& id);
  ResponseDetails getCurrentResponseDetails();
  void setCurrentResponseDetails(const ResponseDetails& details);

 private:
  /// An update that is decided, and waits for its turn to be sent.
  struct Outgoing {
    std::uint64_t turn = 0;
    std::string serverId;
    std::string state;
    std::string payload;
  };

  /// None while there is no server id: then the update is held back. Under updateLock.
  std::optional<Outgoing> decideUpdate(const ResponseDetails& details);
  /// Waits until the updates decided before it have been sent. A stop ends the wait, and the update
  /// is dropped.
  void sendInTurn(const Outgoing& update);

  TAVOUtils::NativeCriticalSection updateLock{
      "VEXO.NOTIFICATION.MANAGER.UPDATE.SERVER.NOTIFICATION.LOCK.ID"};

  // Written once, under updateLock.
  std::string requestId;
  std::string notificationId;
  P2DNotificationSourceDetails sourceDetails;
  std::string appIdentifier;

  std::string responseNotificationId;      // guarded by updateLock
  ResponseDetails currentResponseDetails;  // guarded by updateLock; the update held back

  std::mutex turnLock;
  std::condition_variable_any turnPassed;
  std::uint64_t turnsTaken = 0;  // guarded by turnLock; taken under updateLock, in stage order
  std::uint64_t turnNow = 0;     // guarded by turnLock; of the update that may be sent
};
