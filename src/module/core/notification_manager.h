#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "module/clients/cmd_cntr_client.h"
#include "module/clients/container_client.h"
#include "module/clients/nm_analytics_manager.h"
#include "module/clients/notification_manager_client.h"
#include "module/clients/notification_manager_localization.h"
#include "module/core/notification_manager_base.h"
#include "module/frame/process_message_manager.h"
#include "platform/lasting.h"

class PushToDesktopManager;

/// The one manager of the process. It hands the host's messages to its modules, and owns them, the
/// clients of the host's components and the user's session. The getters, the setters and the send
/// operations are for any thread; all else belongs to the host's thread.
class NotificationManager : public ProcessMessageManager {
 public:
  static NotificationManager* GetInstance();

  /// Starts the modules and the host clients; when they are running, only takes the new callbacks.
  /// Returns 0.
  int initialize(const char* initXml, InitializationStructure* host) override;
  /// Stops and deletes the modules. The clients and the session stay. Returns 0.
  int finalize(const char* xml) override;
  bool processMessage(const std::string& name, const std::string& xmlData,
                      ProcessMessageOutput& output, const MessageObject& message) override;

  // The modules.

  /// Creates the built-in modules and initialises each.
  /// This and `finalizeModules` return the last module's result; true when there is none.
  bool initializeModules();
  bool finalizeModules();
  void delegateIncomingMessage(const std::string& name, const std::string& data);
  /// Null before `initialize` and after `finalize`.
  PushToDesktopManager* getPushToDesktopManagerObj() const;

  // The handlers of the host's messages of the same names.

  ProcessMessageOutput UserContextData(const std::string& payload);
  ProcessMessageOutput SignInComplete(const std::string& payload);
  ProcessMessageOutput SignedOut(const std::string& payload);
  ProcessMessageOutput SigningOut(const std::string& payload);
  /// Hands the element "moduleData" to the modules of the type that the element "module" names.
  ProcessMessageOutput onOSTrayAction(const std::string& payload);
  ProcessMessageOutput proxyCredentialsUpdated(const std::string& payload);
  ProcessMessageOutput NoNetworkErrorRetry(const std::string& payload);
  ProcessMessageOutput NoNetworkErrorRetryCancel(const std::string& payload);
  ProcessMessageOutput UpdateCloudList(const std::string& payload);
  ProcessMessageOutput TimestampDrift(const std::string& payload);

  // The session, which the modules fill. It outlasts a sign-out.

  std::string getUserID() const;
  void setUserID(const std::string& id);
  std::string getDeviceId() const;
  void setDeviceId(const std::string& id);
  /// Milliseconds since 1970; 0 when the host has not told.
  std::int64_t getLatestServerTime() const;
  void setLatestServerTime(std::int64_t milliseconds);

  // The host's components. The three clients are null until `initialize` has started them.

  ContainerClient* getContainerClient() const { return containerClient.get(); }
  CmdCntrClient* getCmdCntrClient() const { return cmdCntrClient.get(); }
  NotificationManagerClient* getNotificationManagerClient() const {
    return notificationManagerClient.get();
  }
  const NotificationManagerLocalization::DisplayData& getDisplayData() const { return displayData; }
  NMAnalyticsManager& getAnalyticsManager() { return analyticsManager; }

  /// To the analytics applet.
  std::string sendSyncMessageToOWK(const std::string& message, const std::string& xmlData);
  /// To the notification engine.
  void sendAsyncMessageToGq(const std::string& message, const std::string& xmlData);

 private:
  friend class platform::Lasting<NotificationManager>;
  NotificationManager() = default;

  static void registerHostMessages();
  /// Defined in the one file that knows the modules' classes, which a program of tests may replace.
  void addBuiltInModules();
  /// No thread of a module may be running.
  void deleteModules();
  /// The first module of that type, or null.
  NotificationManagerBase* findModule(const std::string& type) const;
  void startHostClients();
  ProcessMessageOutput handOn(const char* name, const std::string& payload);

  bool started = false;  // `initialize` has run to its end
  std::vector<std::unique_ptr<NotificationManagerBase>> modules;
  ModuleFunctionMapper moduleFunctionMapper;

  // Written only while no thread of a module runs.
  std::unique_ptr<ContainerClient> containerClient;
  std::unique_ptr<CmdCntrClient> cmdCntrClient;
  std::unique_ptr<NotificationManagerClient> notificationManagerClient;
  NotificationManagerLocalization::DisplayData displayData;
  NMAnalyticsManager analyticsManager;

  mutable std::mutex sessionLock;
  std::string userID;                 // guarded by sessionLock
  std::string deviceId;               // guarded by sessionLock
  std::int64_t latestServerTime = 0;  // guarded by sessionLock
};
