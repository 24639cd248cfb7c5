#pragma once

#include <string>

#include "module/frame/class_function_mapper.h"
#include "module/frame/process_message_output.h"

class NotificationManagerBase;

/// The modules' own messages. A handler takes the payload.
using ModuleFunctionMapper =
    TAVOUtils::ClassFunctionMapper<ProcessMessageOutput, const std::string&,
                                   NotificationManagerBase>;

/// A module: one feature, which the notification manager owns and calls on the host's thread.
class NotificationManagerBase {
 public:
  /// Any thread may call this one.
  virtual bool getModuleType(std::string& type) = 0;
  /// Enters the module's handlers, with the module as their object. The host clients do not exist
  /// yet.
  virtual bool initializeModule(ModuleFunctionMapper& handlers) = 0;
  /// Stops all work. No thread of the module runs afterwards.
  virtual bool finalizeModule() = 0;
  /// Takes one of `hostMessages`.
  virtual bool processIncomingMessage(const std::string& name, const std::string& data) = 0;
  virtual ~NotificationManagerBase() = default;
  virtual void readPreferences() = 0;
};
