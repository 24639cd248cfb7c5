#include "module/clients/cmd_cntr_client.h"

#include "module/frame/host_components.h"
#include "utility/strings/string_utils.h"
#include "utility/xml_builder.h"

namespace {

constexpr const char* kYes = "1";
constexpr const char* kNo = "0";

}  // namespace

bool CmdCntrClient::sendMessageToCmdCntr(const std::string& message, const std::string& xmlData,
                                         const std::string& targetID,
                                         const std::string& targetVersion,
                                         const std::string& targetInstanceID) {
  if (message.empty()) return false;
  MessageObject request = identity.newRequest(targetTypes::kCommandCentre, message, xmlData);
  request.targetID = targetID;
  request.targetVersion = targetVersion;
  request.targetInstanceID = targetInstanceID;
  request.isAsync = true;
  gateway->sendMessage(request);
  return true;
}

bool CmdCntrClient::sendMessageToHalvix(const std::string& message, const std::string& xmlData) {
  return sendMessageToCmdCntr(message, xmlData, "HLVX", "", "");
}

bool CmdCntrClient::sendMessageToQoLibrary(const std::string& message, const std::string& xmlData) {
  return sendMessageToCmdCntr(message, xmlData, "LIBS", "", "");
}

bool CmdCntrClient::sendMessageToQoXProcess(const std::string& message,
                                            const std::string& xmlData) {
  return sendMessageToCmdCntr(message, xmlData, "QoXP", "", "");
}

bool CmdCntrClient::sendBroadcastMessage(const std::string& message, const std::string& xmlData) {
  return sendMessageToCmdCntr(message, xmlData, "Broadcast", "", "");
}

std::string CmdCntrClient::getAppPath(const std::string& appId) {
  return query("getAppPath", appId);
}

bool CmdCntrClient::isAppInstalled(const std::string& appId) {
  return query("isAppInstalled", appId) == kYes;
}

bool CmdCntrClient::isAppRunning(const std::string& appId) {
  return query("isAppRunning", appId) == kYes;
}

int CmdCntrClient::getProcessId(const std::string& appId) {
  return StringUtils::NativeStringToInt(query("getProcessId", appId));
}

bool CmdCntrClient::launchApp(const std::string& specifier, const bool& focus,
                              const std::string& cmdLine, const bool& isAsync) {
  if (specifier.empty()) return false;
  const std::string body = TAVOUtils::buildXml(
      "xmlData", {{"specifier", specifier}, {"focus", focus ? kYes : kNo}, {"cmdLine", cmdLine}});
  MessageObject request = identity.newRequest(targetTypes::kCommandCentre, "launchApp", body);
  request.isAsync = isAsync;
  const std::string reply = gateway->sendMessage(request);
  return isAsync || reply == kYes;
}

std::string CmdCntrClient::query(const std::string& message, const std::string& appId) {
  if (appId.empty()) return "";
  return gateway->sendMessage(identity.newRequest(targetTypes::kCommandCentre, message, appId));
}
