#include "module/frame/external_gateway_base.h"

#include "module/frame/host_components.h"
#include "platform/host_call.h"
#include "utility/scope_exit.h"

bool ExternalGatewayBase::registerHost(const InitializationStructure* host) {
  if (!host) return false;
  hostSendMessage = host->hostSendMessage;
  return true;
}

std::string ExternalGatewayBase::sendMessage(const MessageObject& message) const {
  const HostSendFunction send = hostSendMessage;
  if (!send) return "";

  // Till the reply is released: the host may call the module back from inside either function.
  const platform::HostCall inProgress;
  ReleaseFunction release = nullptr;
  const char* reply = send(message.convertToMessageStruct(), &release);
  if (!reply) return "";
  const TAVOUtils::ScopeExit releaseReply([&] {
    if (release) release(reply);
  });
  return reply;
}

std::string ExternalGatewayBase::sendMessageToCore(MessageObject& message) const {
  message.targetType = targetTypes::kCore;
  return sendMessage(message);
}

std::string ExternalGatewayBase::sendMessageToProcContainer(MessageObject& message) const {
  message.targetType = targetTypes::kProcessContainer;
  return sendMessage(message);
}
