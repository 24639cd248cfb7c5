#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "utility/xml_parser.h"

namespace TAVOUtils {

/// An element of an `XmlBuilder`'s document. It is copied like a pointer, and valid as long as the
/// builder lives. What cannot be added is reported to the diagnostics and passed over.
class XmlElement {
 public:
  XmlElement(XMLParser& parser, void* node) : parser(&parser), node(node) {}

  /// Appends a child element and returns it.
  XmlElement add(const std::string& name, const std::string& text = "") const;
  void addUnlessEmpty(const std::string& name, const std::string& text) const;
  /// Appends a child element for each entry.
  void addAll(const XMLParser::StringMap& entries) const;
  void setAttribute(const std::string& name, const std::string& value) const;

 private:
  XMLParser* parser;
  void* node;
};

/// Builds a new document. It is a local object of one thread.
///
///     XmlBuilder body("data");
///     body.root().add("observer").add("type", type);
///     return body.toString();
class XmlBuilder {
 public:
  explicit XmlBuilder(const std::string& rootName);

  XmlElement root();
  /// Empty when the root's name is not an XML name.
  std::string toString() const;
  /// The same without a declaration, and without white space between the elements.
  std::string toCompactString() const;

 private:
  XMLParser parser;
};

/// The text of a document whose root holds an element for each pair of name and text.
std::string buildXml(const std::string& rootName,
                     std::initializer_list<std::pair<std::string, std::string>> children);

}  // namespace TAVOUtils
