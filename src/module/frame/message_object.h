#pragma once

#include <string>

#include "notification_module.h"

/// The module's own form of a message. It is a plain value, which one thread uses at a time.
class MessageObject {
 public:
  MessageObject() = default;
  /// Reads the command XML. What the text does not supply keeps its default.
  explicit MessageObject(const std::string& commandXml);
  /// Copies a valid record, and reads no byte beyond the fields of its version.
  explicit MessageObject(const MessageStruct& record);

  static bool IsValidMessageStruct(const MessageStruct* record);

  /// A record that points into this object. It is valid until the object changes.
  const MessageStruct* convertToMessageStruct() const;

  /// The command XML, or "<undefined/>" when it cannot be built.
  std::string ConvertToXMLString() const;

  std::string targetType = "Invalid";
  std::string targetID;
  std::string targetVersion;
  std::string targetInstanceID;
  std::string sourceID;
  std::string sourceVersion;
  std::string sourceInstanceID;
  std::string requestID;
  std::string message;
  std::string xmlData;
  bool isAsync = false;
  bool enableLog = true;
  bool mainThread = false;
  bool isMsgExternal = false;
  bool isInterProcessMsg = false;
  bool isInterCoreMsg = false;

 private:
  mutable MessageStruct structImage{};
};
