#include "module/frame/process_message_manager.h"

#include <utility>

#include "module/frame/host_components.h"
#include "module/frame/module_log.h"
#include "utility/files/file_utils.h"
#include "utility/logging/diagnostics.h"
#include "utility/strings/string_utils.h"
#include "utility/xml_parser.h"

using TAVOUtils::FileUtils;
using TAVOUtils::XMLParser;

namespace {

constexpr ModuleLog kMethodNotFoundLog("ProcessMessageManager", "MethodNotFound");

enum class Mode { Sync, Async };

MessageObject newMessage(const char* targetType, Mode mode, const std::string& name,
                         const std::string& xmlData) {
  MessageObject message;
  message.targetType = targetType;
  message.isAsync = mode == Mode::Async;
  message.message = name;
  message.xmlData = xmlData;
  return message;
}

MessageObject addressed(MessageObject message, const std::string& id, const std::string& version) {
  message.targetID = id;
  message.targetVersion = version;
  return message;
}

std::string joined(std::string folder, const std::string& name) {
  FileUtils::AppendPath(folder, name);
  return folder;
}

}  // namespace

ProcessMessageManager::HandlerTable<std::string> ProcessMessageManager::mFunctionMapper;
ProcessMessageManager::HandlerTable<MessageObject>
    ProcessMessageManager::mFunctionMessageObjectMapper;
std::map<std::string, std::unique_ptr<ProcessMessageManager>> ProcessMessageManager::mInstances;

int ProcessMessageManager::initialize(const char* initXml, InitializationStructure* host) {
  connectToHost(*host);

  XMLParser startUp;
  startUp.initWithXMLString(initXml);
  startUp.stringValueForXQuery("//CommandLineArguments/appletID", appletID);
  startUp.stringValueForXQuery("//CommandLineArguments/appletVersion", appletVersion);
  startUp.stringValueForXQuery("//CommandLineArguments/appletInstanceID", appletInstanceID);
  startUp.stringValueForXQuery("//CommandLineArguments/appletDIR", appletDIR);
  isHighDPI = startUp.stringValueOrEmpty("//CommandLineArguments/isHighDPI") == "1";
  return 1;
}

void ProcessMessageManager::connectToHost(const InitializationStructure& host) {
  gateway.registerHost(&host);
  TAVOUtils::SetLogger(reinterpret_cast<void*>(host.hostLogMessage), /*logger=*/nullptr);
}

int ProcessMessageManager::finalize(const char* /*xml*/) {
  for (auto& [id, manager] : mInstances) manager.reset();
  mInstances.clear();
  return 0;
}

bool ProcessMessageManager::processMessage(const std::string& name, const std::string& xmlData,
                                           ProcessMessageOutput& output,
                                           const MessageObject& message) {
  const bool handled = mFunctionMapper.invoke(name, xmlData, output, this) ||
                       mFunctionMapper.invoke(name, xmlData, output) ||
                       mFunctionMessageObjectMapper.invoke(name, message, output, this);
  if (!handled) kMethodNotFoundLog.debug("WARN: %s message is not defined", name);
  return handled;
}

std::string ProcessMessageManager::sendMessage(MessageObject& message) {
  if (message.sourceID.empty()) message.sourceID = appletID;
  if (message.sourceVersion.empty()) message.sourceVersion = appletVersion;
  if (message.sourceInstanceID.empty()) message.sourceInstanceID = appletInstanceID;
  return gateway.sendMessageToHost(message);
}

std::string ProcessMessageManager::sendSyncMessageToCore(const std::string& message,
                                                         const std::string& xmlData) {
  return send(newMessage(targetTypes::kCore, Mode::Sync, message, xmlData));
}

std::string ProcessMessageManager::sendAsyncMessageToCore(const std::string& message,
                                                          const std::string& xmlData) {
  return send(newMessage(targetTypes::kCore, Mode::Async, message, xmlData));
}

std::string ProcessMessageManager::sendSyncMessageToContainer(const std::string& message,
                                                              const std::string& xmlData) {
  return send(newMessage(targetTypes::kContainer, Mode::Sync, message, xmlData));
}

std::string ProcessMessageManager::sendAsyncMessageToContainer(const std::string& message,
                                                               const std::string& xmlData) {
  return send(newMessage(targetTypes::kContainer, Mode::Async, message, xmlData));
}

std::string ProcessMessageManager::sendSyncMessageToApplet(const std::string& targetID,
                                                           const std::string& targetVersion,
                                                           const std::string& message,
                                                           const std::string& xmlData) {
  return send(addressed(newMessage(targetTypes::kApplet, Mode::Sync, message, xmlData), targetID,
                        targetVersion));
}

std::string ProcessMessageManager::sendAsyncMessageToApplet(const std::string& targetID,
                                                            const std::string& targetVersion,
                                                            const std::string& message,
                                                            const std::string& xmlData) {
  return send(addressed(newMessage(targetTypes::kApplet, Mode::Async, message, xmlData), targetID,
                        targetVersion));
}

std::string ProcessMessageManager::sendMessageToParent(const MessageObject& message) {
  if (parentName.empty()) lookUpParent();
  return send(addressed(message, parentName, parentVersion));
}

std::string ProcessMessageManager::sendMessageToParent(const std::string& message,
                                                       const std::string& xmlData, bool isAsync) {
  return sendMessageToParent(
      newMessage(targetTypes::kApplet, isAsync ? Mode::Async : Mode::Sync, message, xmlData));
}

void ProcessMessageManager::lookUpParent() {
  XMLParser reply;
  reply.initWithXMLString(sendSyncMessageToCore("GetAppletRelation", ""));
  void* root = nullptr;
  reply.getRootNode(root);
  auto relation = reply.getMapFromNode(root);
  parentName = relation["relative_name"];
  parentVersion = relation["relative_version"];
}

ProcessMessageManager* ProcessMessageManager::getInstance(const std::string& id, bool create) {
  if (const auto entry = mInstances.find(id); entry != mInstances.end()) return entry->second.get();
  if (!create) return nullptr;
  std::unique_ptr<ProcessMessageManager> manager(GetMessageManager()->createInstance());
  if (!manager) return nullptr;

  std::string key = id;
  if (key.empty()) StringUtils::GUIDString(key);
  if (key.empty()) key = StringUtils::IntToNativeString(static_cast<int>(mInstances.size()));
  manager->appletInstanceID = key;
  return (mInstances[key] = std::move(manager)).get();
}

bool ProcessMessageManager::removeInstance(const std::string& id) {
  return mInstances.erase(id) > 0;
}

bool ProcessMessageManager::removeInstance(ProcessMessageManager* manager) {
  return manager && removeInstance(manager->getAppletInstanceID());
}

std::string ProcessMessageManager::getResourceDir() const {
  std::string name;
  FileUtils::GetFileNameFromPath(appletDIR, name);
  const std::string bundle =
      joined(appletDIR, StringUtils::Trim(name, "/\\") + "UI.bundle/Contents/Resources");
  return FileUtils::PathExists(bundle) ? bundle : joined(appletDIR, "resource");
}
