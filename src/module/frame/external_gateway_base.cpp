#include "module/frame/external_gateway_base.h"

#include "module/frame/host_components.h"
#include "platform/host_call.h"

namespace {

/// Releases the reply once, also when the copy fails. Not from a destructor: a release that
/// throws is to end as a send that throws.
std::string copyAndRelease(const char* reply, ReleaseFunction release) {
  if (!release) return reply;
  std::string copy;
  try {
    copy = reply;
  } catch (...) {
    release(reply);
    throw;
  }
  release(reply);
  return copy;
}

}  // namespace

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
  return copyAndRelease(reply, release);
}

std::string ExternalGatewayBase::sendMessageToCore(MessageObject& message) const {
  message.targetType = targetTypes::kCore;
  return sendMessage(message);
}

std::string ExternalGatewayBase::sendMessageToProcContainer(MessageObject& message) const {
  message.targetType = targetTypes::kProcessContainer;
  return sendMessage(message);
}
