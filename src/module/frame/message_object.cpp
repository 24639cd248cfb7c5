#include "module/frame/message_object.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <exception>

#include "module/flag_word.h"
#include "utility/xml_parser.h"

using TAVOUtils::XMLParser;

namespace {

/// One field of a message: its element in the command XML, its member and its place in the record.
template <class Member, class RecordField>
struct Field {
  const char* name;
  Member MessageObject::*member;
  RecordField MessageStruct::*inRecord;
};

using Text = Field<std::string, const char*>;
using Flag = Field<bool, bool>;

// In the order of the command XML, which ends with the payload.
constexpr std::array kTexts{
    Text{"requestID", &MessageObject::requestID, &MessageStruct::requestID},
    Text{"targetType", &MessageObject::targetType, &MessageStruct::targetType},
    Text{"targetID", &MessageObject::targetID, &MessageStruct::targetID},
    Text{"targetVersion", &MessageObject::targetVersion, &MessageStruct::targetVersion},
    Text{"targetInstanceID", &MessageObject::targetInstanceID, &MessageStruct::targetInstanceID},
    Text{"sourceID", &MessageObject::sourceID, &MessageStruct::sourceID},
    Text{"sourceVersion", &MessageObject::sourceVersion, &MessageStruct::sourceVersion},
    Text{"sourceInstanceID", &MessageObject::sourceInstanceID, &MessageStruct::sourceInstanceID},
    Text{"message", &MessageObject::message, &MessageStruct::message},
};
constexpr std::array kFlags{
    Flag{"isAsync", &MessageObject::isAsync, &MessageStruct::isAsync},
    Flag{"enableLog", &MessageObject::enableLog, &MessageStruct::enableLog},
    Flag{"mainThread", &MessageObject::mainThread, &MessageStruct::mainThread},
    Flag{"isMsgExternal", &MessageObject::isMsgExternal, &MessageStruct::isMsgExternal},
    Flag{"isInterProcessMsg", &MessageObject::isInterProcessMsg, &MessageStruct::isInterProcessMsg},
    Flag{"isInterCoreMsg", &MessageObject::isInterCoreMsg, &MessageStruct::isInterCoreMsg},
};

constexpr const char* kPayloadPath = "//command/xmlData";
constexpr const char* kUndefined = "<undefined/>";

/// Where the last field of a version ends.
std::size_t lengthOfVersion(int version) {
  if (version >= 3) return offsetof(MessageStruct, isInterCoreMsg) + sizeof(bool);
  if (version == 2) return offsetof(MessageStruct, isMsgExternal) + sizeof(bool);
  return offsetof(MessageStruct, mainThread) + sizeof(bool);
}

/// A whole record, with null and false in the fields that the version of `record` lacks.
MessageStruct completed(const MessageStruct& record) {
  MessageStruct whole{};
  std::memcpy(&whole, &record, lengthOfVersion(record.structVersion));
  return whole;
}

void addPayload(XMLParser& command, void* root, const std::string& xmlData) {
  void* element = nullptr;
  command.addChildToNode("xmlData", "", root, element);
  if (xmlData.empty()) return;

  XMLParser payload;
  void* payloadRoot = nullptr;
  if (payload.initWithXMLString(xmlData) && payload.getRootNode(payloadRoot)) {
    command.addChildToNode(payloadRoot, element);
  } else {
    command.setValueForXQuery(kPayloadPath, xmlData);
  }
}

}  // namespace

MessageObject::MessageObject(const std::string& commandXml) {
  XMLParser command;
  if (commandXml.empty() || !command.initWithXMLString(commandXml)) return;

  for (const Text& text : kTexts) {
    command.stringValueForXQuery(std::string("//command/") + text.name, this->*text.member);
  }
  if (void* payload = command.getNodeForXQuery(kPayloadPath)) {
    command.getNodeFirstChildString(payload, xmlData);
  }
  isAsync = command.stringValueOrEmpty("//command/isAsync") == "true";
  enableLog = command.stringValueOrEmpty("//command/enableLog") != "false";
  mainThread = command.stringValueOrEmpty("//command/mainThread") == "true";
}

MessageObject::MessageObject(const MessageStruct& record) : xmlData(record.xmlData) {
  const MessageStruct whole = completed(record);
  for (const Text& text : kTexts) {
    if (const char* value = whole.*text.inRecord) this->*text.member = value;
  }
  for (const Flag& flag : kFlags) this->*flag.member = whole.*flag.inRecord;
}

bool MessageObject::IsValidMessageStruct(const MessageStruct* record) {
  return record && record->xmlData && std::ranges::all_of(kTexts, [&](const Text& text) {
           return text.inRecord == &MessageStruct::requestID || record->*text.inRecord;
         });
}

const MessageStruct* MessageObject::convertToMessageStruct() const {
  structImage = {.structVersion = kMessageStructVersion, .xmlData = xmlData.c_str()};
  for (const Text& text : kTexts) structImage.*text.inRecord = (this->*text.member).c_str();
  for (const Flag& flag : kFlags) structImage.*flag.inRecord = this->*flag.member;
  return &structImage;
}

std::string MessageObject::ConvertToXMLString() const {
  try {
    XMLParser command;
    void* root = nullptr;
    if (!command.initWithXMLString("<command/>") || !command.getRootNode(root)) return kUndefined;

    for (const Text& text : kTexts) command.addChildToNode(text.name, this->*text.member, root);
    for (const Flag& flag : kFlags) {
      command.addChildToNode(flag.name, flagWord(this->*flag.member), root);
    }
    addPayload(command, root, xmlData);

    std::string xml;
    return command.getXMLString(xml) ? xml : kUndefined;
  } catch (const std::exception&) {
    return kUndefined;
  }
}
