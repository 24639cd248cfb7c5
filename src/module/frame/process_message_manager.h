#pragma once

#include <map>
#include <memory>
#include <string>

#include "module/frame/class_function_mapper.h"
#include "module/frame/external_gateway_base.h"
#include "module/frame/message_object.h"
#include "module/frame/process_message_output.h"
#include "notification_module.h"

/// What a module needs to live in the host: its identity, the dispatch of the host's messages by
/// name, and the ways to send its own. Any thread may read the identity and send, except to the
/// parent; all else belongs to the host's thread.
class ProcessMessageManager {
 public:
  ProcessMessageManager() = default;
  ProcessMessageManager(const ProcessMessageManager&) = delete;
  ProcessMessageManager& operator=(const ProcessMessageManager&) = delete;
  virtual ~ProcessMessageManager() = default;

  /// Takes the host's callbacks and the identity from the start-up XML. Returns 1.
  virtual int initialize(const char* initXml, InitializationStructure* host);
  /// Deletes the registered instances. Returns 0.
  virtual int finalize(const char* xml);
  /// Returns whether a handler ran; otherwise `output` stays as it was.
  virtual bool processMessage(const std::string& name, const std::string& xmlData,
                              ProcessMessageOutput& output, const MessageObject& message);

  virtual ExternalGatewayBase* getExternalGateway() { return &gateway; }

  // Sending. Each returns the host's reply, also to an asynchronous message.

  /// Fills the message's empty source fields with the module's identity first.
  virtual std::string sendMessage(MessageObject& message);
  virtual std::string sendSyncMessageToCore(const std::string& message, const std::string& xmlData);
  virtual std::string sendAsyncMessageToCore(const std::string& message,
                                             const std::string& xmlData);
  virtual std::string sendSyncMessageToContainer(const std::string& message,
                                                 const std::string& xmlData);
  virtual std::string sendAsyncMessageToContainer(const std::string& message,
                                                  const std::string& xmlData);
  virtual std::string sendSyncMessageToApplet(const std::string& targetID,
                                              const std::string& targetVersion,
                                              const std::string& message,
                                              const std::string& xmlData);
  virtual std::string sendAsyncMessageToApplet(const std::string& targetID,
                                               const std::string& targetVersion,
                                               const std::string& message,
                                               const std::string& xmlData);
  /// These two ask the core who the parent applet is, until it has named one.
  virtual std::string sendMessageToParent(const MessageObject& message);
  virtual std::string sendMessageToParent(const std::string& message, const std::string& xmlData,
                                          bool isAsync);

  // Further instances, which the host addresses by their instance id.

  /// A new manager that the caller owns, or null from a module that has only one.
  virtual ProcessMessageManager* createInstance() { return nullptr; }
  /// Null when there is none and none is created. The registry owns the manager.
  static ProcessMessageManager* getInstance(const std::string& id, bool create);
  /// These two delete the manager; false when it is not registered.
  static bool removeInstance(const std::string& id);
  static bool removeInstance(ProcessMessageManager* manager);

  std::string getAppletID() const { return appletID; }
  std::string getAppletVersion() const { return appletVersion; }
  std::string getAppletInstanceID() const { return appletInstanceID; }
  /// The resource bundle in the module's folder if there is one, else its folder "resource".
  std::string getResourceDir() const;

 protected:
  template <class Argument>
  using HandlerTable =
      TAVOUtils::ClassFunctionMapper<ProcessMessageOutput, const Argument&, ProcessMessageManager>;

  /// From now on requests and the utility library's diagnostics go to these callbacks.
  void connectToHost(const InitializationStructure& host);

  static HandlerTable<std::string> mFunctionMapper;
  static HandlerTable<MessageObject> mFunctionMessageObjectMapper;
  static std::map<std::string, std::unique_ptr<ProcessMessageManager>> mInstances;

  bool isHighDPI = false;
  std::string appletID;
  std::string appletVersion;
  std::string appletInstanceID;
  std::string appletDIR;

 private:
  std::string send(MessageObject message) { return sendMessage(message); }
  void lookUpParent();

  ExternalGatewayBase gateway;
  std::string parentName;
  std::string parentVersion;
};

/// The manager to which the entry points hand their calls.
ProcessMessageManager* GetMessageManager();
