#include "utility/xml_parser.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/file.h"
#include "utility/logging/diagnostics.h"

namespace TAVOUtils {
namespace {

using platform::XmlDocument;
using platform::XmlNode;
using Kind = XmlNode::Kind;

constexpr Diagnostics kDiagnostics("XMLParser");

/// None also when the query is malformed.
XmlNode firstMatch(const XmlDocument& document, const std::string& query) {
  std::string error;
  const auto nodes = document.select(query, error);
  return nodes && !nodes->empty() ? nodes->front() : XmlNode();
}

std::vector<void*> handlesOf(const std::vector<XmlNode>& nodes) {
  std::vector<void*> handles(nodes.size());
  std::ranges::transform(nodes, handles.begin(), &XmlNode::handle);
  return handles;
}

bool isComment(XmlNode node) {
  return node.kind() == Kind::Comment;
}

/// Of those among `nodes` that have a name.
XMLParser::StringMap textsByName(const std::vector<XmlNode>& nodes) {
  XMLParser::StringMap texts;
  for (const XmlNode node : nodes) {
    if (auto name = node.name(); !name.empty())
      texts.emplace(std::move(name), node.text().value_or(""));
  }
  return texts;
}

}  // namespace

template <class Result, class... Args>
Result XMLParser::fail(tavo::PrintfFormat<Args...> format, const Args&... args) const {
  kDiagnostics.debug(logger, format, args...);
  return Result();
}

bool XMLParser::initWithXMLString(const std::string& xml) {
  if (isInitialized()) {
    kDiagnostics.warn(logger,
                      "Error Description : XML is already initialized, tring to initilize again.");
    return false;
  }
  try {
    std::string error;
    if (document.parse(xml, XmlDocument::Encoding::Utf8, error)) return true;
    return fail("Error in initWithXMLString, error description - %s", error);
  } catch (const std::exception& exception) {
    return fail("Exception in initWithXMLString, error description - %s", exception.what());
  }
}

bool XMLParser::initWithXMLPath(const std::string& path) {
  if (isInitialized()) {
    kDiagnostics.warn(logger,
                      "Error Description : XML is already initialized, trying to initilize again.");
    return false;
  }
  std::string bytes;
  std::string error;
  if (const auto readError = platform::readFile(path, bytes)) {
    kDiagnostics.warn(logger, "ERROR invalid xml file path. Could not read data from path %s",
                      path);
    error = readError.message();
  } else if (document.parse(bytes, XmlDocument::Encoding::Declared, error)) {
    return true;
  } else {
    kDiagnostics.warn(logger, "Error in initWithXMLPath %s", path);
  }
  kDiagnostics.warn(logger, "Error Description %s", error);
  return false;
}

bool XMLParser::isInvalidAccess() const {
  if (isInitialized()) return false;
  kDiagnostics.debug(logger, "XML Not initialized");
  return true;
}

bool XMLParser::nodeExistsXQuery(const std::string& query) const {
  if (isInvalidAccess()) return fail("Error in nodeExistsXQuery for query - %s", query);
  if (firstMatch(document, query)) return true;
  return fail("Node count < 0 in nodeExistsXQuery for query - %s", query);
}

bool XMLParser::stringValueForXQuery(const std::string& query, std::string& out) const {
  if (isInvalidAccess()) return fail("Error in stringValueForXQuery for query - %s", query);
  const XmlNode node = firstMatch(document, query);
  if (!node) return fail("Node count < 0 in stringValueForXQuery for query - %s", query);
  auto text = node.text();
  if (!text) {
    return fail("Error is accessing property value in stringValueForXQuery for query - %s", query);
  }
  out = std::move(*text);
  return true;
}

std::string XMLParser::stringValueOrEmpty(const std::string& query) const {
  std::string text;
  stringValueForXQuery(query, text);
  return text;
}

bool XMLParser::stringValueListForXQuery(const std::string& query, std::vector<std::string>& out,
                                         int* count) const {
  if (isInvalidAccess()) return fail("Error in stringValueListForXQuery - %s", query);
  std::string error;
  const auto nodes = document.select(query, error);
  if (!nodes) {
    kDiagnostics.warn(logger, "Node count < 0 in getNodeForXQuery for query - %s. or got error %s",
                      query, error);
    return false;
  }
  const auto sizeBefore = out.size();
  for (int index = 0; index < std::ssize(*nodes); ++index) {
    if (auto text = (*nodes)[index].text()) {
      out.push_back(std::move(*text));
    } else {
      kDiagnostics.warn(logger, "stringValueListForXQuery - %s - NULL at %d", query, index);
    }
  }
  if (count) *count = static_cast<int>(out.size() - sizeBefore);
  return true;
}

void* XMLParser::getNodeForXQuery(const std::string& query) const {
  if (isInvalidAccess()) return fail<void*>("Error in getNodeForXQuery for query - %s", query);
  if (const XmlNode node = firstMatch(document, query)) return node.handle();
  return fail<void*>("Node count < 0 in getNodeForXQuery for query - %s", query);
}

void* XMLParser::getNodeListForXQuery(const std::string& query, int* count) {
  NodeList nodes = nodesForXQuery(query);
  if (count) *count = static_cast<int>(nodes.size());
  return nodes.empty() ? nullptr : &retainedLists.emplace_back(std::move(nodes));
}

std::vector<void*> XMLParser::nodesForXQuery(const std::string& query) const {
  if (isInvalidAccess())
    return fail<NodeList>("Error in getNodeListForXQuery for query - %s", query);
  std::string error;
  if (const auto nodes = document.select(query, error)) return handlesOf(*nodes);
  return fail<NodeList>("Node Not found in getNodeListForXQuery for query - %s - err( %s )", query,
                        error);
}

bool XMLParser::setValueForXQuery(const std::string& query, const std::string& value) {
  if (!isInitialized()) {
    kDiagnostics.warn(logger, "setValueForXQuery...XMLParser not initialized");
    return false;
  }
  if (query.empty()) {
    kDiagnostics.warn(logger, "setValueForXQuery...invalid arguments");
    return false;
  }
  if (const XmlNode node{getNodeForXQuery(query)}) return node.setText(value);
  kDiagnostics.warn(logger, "setValueForXQuery...no node for XQuery");
  return false;
}

void* XMLParser::getNodeAtIndexFromNodeList(void* list, int index) const {
  if (isInvalidAccess()) return fail<void*>("Error in getNodeAtIndexFromNodeList");
  if (!list) return fail<void*>("Error in getNodeAtIndexFromNodeList, ZQNodeList is NULL");
  const auto& nodes = *static_cast<const NodeList*>(list);
  if (index >= 0 && index < std::ssize(nodes)) return nodes[index];
  return fail<void*>("Error in getNodeAtIndexFromNodeList, invalid index - %d ", index);
}

bool XMLParser::getNodeValueAtIndexFromNodeList(void* list, int index, std::string& out) const {
  const XmlNode node(getNodeAtIndexFromNodeList(list, index));
  if (!node) return false;
  if (auto text = node.text()) out = std::move(*text);
  return true;
}

void* XMLParser::getChildrenNodeList(void* node, int* count) {
  if (!count) return nullptr;
  NodeList nodes = childrenOfNode(node);
  *count = static_cast<int>(nodes.size());
  return node ? &retainedLists.emplace_back(std::move(nodes)) : nullptr;
}

std::vector<void*> XMLParser::childrenOfNode(void* node) const {
  if (!node) return {};
  auto children = XmlNode(node).children();
  std::erase_if(children, isComment);
  return handlesOf(children);
}

bool XMLParser::getRootNode(void*& out) const {
  if (!document.root()) return fail("Error in getRootNode");
  out = document.root().handle();
  return true;
}

bool XMLParser::getNodeTag(void* node, std::string& out) const {
  if (isInvalidAccess()) return fail("Error in getMapOfNode");
  if (!node) return fail("getMapFromNode ... node is null");
  out = XmlNode(node).name();
  return true;
}

bool XMLParser::getXMLStringOfNode(void* node, std::string& out) const {
  if (isInvalidAccess()) return fail("Error invalid access in getNodeXMLStringOfNode");
  if (!node) return fail("Error in getNodeXMLString, node is null");
  out = XmlNode(node).markup();
  return true;
}

bool XMLParser::getNodeXMLString(void* node, std::string& out) const {
  if (isInvalidAccess()) return fail("Error in getNodeXMLString");
  if (!node) return fail("Error in getNodeXMLString, node is null");
  const auto children = XmlNode(node).children();
  if (children.empty()) return fail("Error in getNodeXMLString, current node is null");
  const auto content = std::ranges::find_if_not(children, isComment);
  if (content == children.end()) return false;
  out = content->markup();
  return true;
}

bool XMLParser::getNodeFirstChildString(void* node, std::string& out) const {
  if (isInvalidAccess()) return fail("Error in getNodeFirstChildString");
  if (!node) return fail("Error in getNodeFirstChildString, node is null!");
  const auto children = XmlNode(node).children();
  if (children.empty()) return fail("Error in getNodeFirstChildString, curNode is null!");
  out = children.front().markup();
  return true;
}

XMLParser::StringMap XMLParser::getMapFromNode(void* node) const {
  if (isInvalidAccess()) return fail<StringMap>("Error in getMapFromNode");
  if (!node) return fail<StringMap>("getMapFromNode ... node is null");
  return textsByName(XmlNode(node).children());
}

XMLParser::StringMap XMLParser::getMapOfNode(void* node) const {
  if (isInvalidAccess()) return fail<StringMap>("Error in getMapOfNode");
  if (!node) return fail<StringMap>("getMapFromNode ... node is null");
  return textsByName({XmlNode(node)});
}

XMLParser::StringMap XMLParser::getAttrsMapOfNode(void* node) const {
  if (isInvalidAccess()) return fail<StringMap>("Error in getMapFromNode");
  if (!node) return fail<StringMap>("getMapFromNode ... node is null");
  return textsByName(XmlNode(node).attributes());
}

bool XMLParser::createNodeWithNameAndValue(const std::string& name, const std::string& value,
                                           void*& out) {
  const XmlNode element = document.createElement(name, value);
  if (!element) return fail("Error in createNodeWithNameAndValue, XML Not initialized.");
  out = element.handle();
  return true;
}

bool XMLParser::addChildToNode(const std::string& name, const std::string& value, void* parent) {
  void* newNode = nullptr;
  return addChildToNode(name, value, parent, newNode);
}

bool XMLParser::addChildToNode(const std::string& name, const std::string& value, void* parent,
                               void*& newNode) {
  if (!parent) return fail("Error in createNodeWithNameAndValue, node is null!");
  void* element = nullptr;
  if (!createNodeWithNameAndValue(name, value, element)) {
    return fail("createNodeWithNameAndValue fails inside addChildToNode!");
  }
  if (!addChildToNode(element, parent)) return false;
  newNode = element;
  return true;
}

bool XMLParser::addChildToNode(void* newNode, void* parent) {
  if (!newNode || !parent) return fail("Error in addChildToNode, newNode or node is null!");
  return XmlNode(parent).append(XmlNode(newNode));
}

bool XMLParser::addMapToNode(void* node, const StringMap& entries) {
  bool added = false;
  for (const auto& [name, value] : entries) added = addChildToNode(name, value, node);
  return added;
}

bool XMLParser::addAttributeToNode(void* node, const std::string& name, const std::string& value) {
  if (!node) return fail("Error in addAttributeToNode, node is null!");
  return XmlNode(node).setAttribute(name, value);
}

bool XMLParser::deleteNode(void* node) {
  if (node) {
    XmlNode(node).detach();
  } else {
    kDiagnostics.debug(logger, "Error in deleteNode, node is null!");
  }
  return true;
}

bool XMLParser::getXMLString(std::string& out) const {
  if (!document.root()) return fail("Error in getXMLString");
  out = document.toString();
  return true;
}

bool XMLParser::writeXMLToFilePathInUTF8(const std::string& path) const {
  if (path.empty() || !document.root()) return false;
  return !platform::writeFileAtomically(path, document.toString());
}

}  // namespace TAVOUtils
