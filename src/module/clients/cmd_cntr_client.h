#pragma once

#include <string>
#include <utility>

#include "module/clients/client_identity.h"
#include "module/frame/external_gateway_base.h"

using CmdCntrClientInfo = ClientIdentity;

/// The client of the host's command centre, which knows the applications and their processes.
/// The notification manager owns it, and any thread may call it.
class CmdCntrClient {
 public:
  CmdCntrClient(ExternalGatewayBase* gateway, CmdCntrClientInfo info)
      : gateway(gateway), identity(std::move(info)) {}

  // One-way messages. Each returns false, and sends nothing, when the message has no name.

  bool sendMessageToCmdCntr(const std::string& message, const std::string& xmlData,
                            const std::string& targetID, const std::string& targetVersion,
                            const std::string& targetInstanceID);
  bool sendMessageToHalvix(const std::string& message, const std::string& xmlData);
  bool sendMessageToQoLibrary(const std::string& message, const std::string& xmlData);
  bool sendMessageToQoXProcess(const std::string& message, const std::string& xmlData);
  bool sendBroadcastMessage(const std::string& message, const std::string& xmlData);

  // Queries. An empty id sends nothing and gives "", false or 0.

  std::string getAppPath(const std::string& appId);
  bool isAppInstalled(const std::string& appId);
  bool isAppRunning(const std::string& appId);
  int getProcessId(const std::string& appId);
  /// An asynchronous launch counts as a success.
  bool launchApp(const std::string& specifier, const bool& focus, const std::string& cmdLine,
                 const bool& isAsync);

 private:
  std::string query(const std::string& message, const std::string& appId);

  ExternalGatewayBase* const gateway;
  const ClientIdentity identity;
};
