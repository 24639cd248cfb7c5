#pragma once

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
/// The notification object owns it. The worker reports; the host's thread brings the id.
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
  void handOverResponseNotificationId(const std::string& id);

  void setResponseNotificationId(const std::string& id);
  ResponseDetails getCurrentResponseDetails();
  void setCurrentResponseDetails(const ResponseDetails& details);

 private:
  TAVOUtils::NativeCriticalSection updateLock{
      "VEXO.NOTIFICATION.MANAGER.UPDATE.SERVER.NOTIFICATION.LOCK.ID"};

  // Written once, under updateLock.
  std::string requestId;
  std::string notificationId;
  P2DNotificationSourceDetails sourceDetails;
  std::string appIdentifier;

  std::string responseNotificationId;      // guarded by updateLock
  ResponseDetails currentResponseDetails;  // guarded by updateLock; the update held back
};
