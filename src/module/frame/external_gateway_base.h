#pragma once

#include <atomic>
#include <string>

#include "module/frame/message_object.h"
#include "notification_module.h"

/// The way by which every message of the module reaches the host. The message manager owns it.
/// Any thread may send, and is blocked until the host returns.
class ExternalGatewayBase {
 public:
  /// False, and no change, for null.
  bool registerHost(const InitializationStructure* host);

  /// The host's reply; empty when it gives none or takes no messages.
  std::string sendMessage(const MessageObject& message) const;
  std::string sendMessageToHost(const MessageObject& message) const { return sendMessage(message); }

  /// These two set the message's target type first.
  std::string sendMessageToCore(MessageObject& message) const;
  std::string sendMessageToProcContainer(MessageObject& message) const;

 private:
  std::atomic<HostSendFunction> hostSendMessage = nullptr;
};
