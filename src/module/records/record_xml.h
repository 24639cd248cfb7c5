#pragma once

#include <string>
#include <utility>

#include "module/records/action_receiver_client_info.h"
#include "utility/xml_builder.h"
#include "utility/xml_parser.h"

/// How the container's records travel: as a root element with one child element for each field.
///
/// A record lists its fields once, in the order in which they are written, in a function that
/// takes a `FieldWriter` or a `FieldReader`:
///
///     constexpr auto kFields = [](auto& dock, const auto& field) {
///       field("showCount", dock.showCount);
///       field("count", dock.count);
///     };
namespace records {

/// Appends an element for each field, also for one that is empty.
class FieldWriter {
 public:
  explicit FieldWriter(TAVOUtils::XmlElement parent) : parent(parent) {}

  void operator()(const char* name, const std::string& text) const;
  void operator()(const char* name, bool flag) const;
  void operator()(const char* name, int number) const;
  void operator()(const ActionReceiverClientInfo& client) const;
  /// A value that travels as one of `words`.
  void operator()(const char* name, auto value, const auto& words) const {
    parent.add(name, words.textOf(value));
  }
  void writeOnly(const char* name, const std::string& text) const { parent.add(name, text); }

 private:
  TAVOUtils::XmlElement parent;
};

/// Sets each field from its element. A missing element counts as an empty one, so it does not
/// leave a flag, a number or an enumeration at its default.
class FieldReader {
 public:
  FieldReader(const TAVOUtils::XMLParser& parser, std::string parentPath)
      : parser(parser), parentPath(std::move(parentPath)) {}

  void operator()(const char* name, std::string& text) const;
  /// Only "true" is true, exactly so.
  void operator()(const char* name, bool& flag) const;
  void operator()(const char* name, int& number) const;
  /// From anywhere in the document, whatever its root is called.
  void operator()(ActionReceiverClientInfo& client) const;
  void operator()(const char* name, auto& value, const auto& words) const {
    value = words.valueOf(textOf(name));
  }
  void writeOnly(const char* /*name*/, const std::string& /*text*/) const {}

 private:
  std::string textOf(const char* name) const;

  const TAVOUtils::XMLParser& parser;
  std::string parentPath;
};

std::string write(const auto& record, const std::string& rootName, const auto& fields) {
  TAVOUtils::XmlBuilder document(rootName);
  fields(record, FieldWriter(document.root()));
  return document.toString();
}

/// Leaves `record` as it is when `xml` is not XML.
void read(auto& record, const std::string& rootName, const auto& fields, const std::string& xml) {
  TAVOUtils::XMLParser parser;
  if (parser.initWithXMLString(xml)) fields(record, FieldReader(parser, "/" + rootName));
}

}  // namespace records
