#include "module/records/record_xml.h"

#include "module/flag_word.h"
#include "utility/strings/string_utils.h"

namespace records {
namespace {

constexpr const char* kClientInfo = "ActionReceiverClientInfo";

constexpr auto kClientFields = [](auto& client, const auto& field) {
  field("id", client.id);
  field("version", client.version);
  field("instanceId", client.instanceId);
};

}  // namespace

void FieldWriter::operator()(const char* name, const std::string& text) const {
  parent.add(name, text);
}

void FieldWriter::operator()(const char* name, bool flag) const {
  parent.add(name, flagWord(flag));
}

void FieldWriter::operator()(const char* name, int number) const {
  parent.add(name, StringUtils::IntToNativeString(number));
}

void FieldWriter::operator()(const ActionReceiverClientInfo& client) const {
  kClientFields(client, FieldWriter(parent.add(kClientInfo)));
}

void FieldReader::operator()(const char* name, std::string& text) const {
  text = textOf(name);
}

void FieldReader::operator()(const char* name, bool& flag) const {
  flag = textOf(name) == "true";
}

void FieldReader::operator()(const char* name, int& number) const {
  number = StringUtils::NativeStringToInt(textOf(name));
}

void FieldReader::operator()(ActionReceiverClientInfo& client) const {
  kClientFields(client, FieldReader(parser, std::string("//") + kClientInfo));
}

std::string FieldReader::textOf(const char* name) const {
  return parser.stringValueOrEmpty(parentPath + "/" + name);
}

}  // namespace records
