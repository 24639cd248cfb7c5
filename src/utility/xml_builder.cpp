#include "utility/xml_builder.h"

namespace TAVOUtils {

XmlElement XmlElement::add(const std::string& name, const std::string& text) const {
  void* child = nullptr;
  parser->addChildToNode(name, text, node, child);
  return {*parser, child};
}

void XmlElement::addUnlessEmpty(const std::string& name, const std::string& text) const {
  if (!text.empty()) add(name, text);
}

void XmlElement::addAll(const XMLParser::StringMap& entries) const {
  parser->addMapToNode(node, entries);
}

void XmlElement::setAttribute(const std::string& name, const std::string& value) const {
  parser->addAttributeToNode(node, name, value);
}

XmlBuilder::XmlBuilder(const std::string& rootName) {
  parser.initWithXMLString("<" + rootName + "/>");
}

XmlElement XmlBuilder::root() {
  void* node = nullptr;
  parser.getRootNode(node);
  return {parser, node};
}

std::string XmlBuilder::toString() const {
  std::string text;
  parser.getXMLString(text);
  return text;
}

std::string XmlBuilder::toCompactString() const {
  void* node = nullptr;
  std::string text;
  if (parser.getRootNode(node)) parser.getXMLStringOfNode(node, text);
  return text;
}

std::string buildXml(const std::string& rootName,
                     std::initializer_list<std::pair<std::string, std::string>> children) {
  XmlBuilder builder(rootName);
  for (const auto& [name, text] : children) builder.root().add(name, text);
  return builder.toString();
}

}  // namespace TAVOUtils
