#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/xml/xml_document.h"
#include "utility/logging/printf_format.h"

namespace TAVOUtils {

/// Reads, queries, changes and writes one XML document. It is a local object of one operation, used
/// by one thread at a time: it keeps whatever it hands out until it is destroyed.
///
/// Nodes and lists of nodes are opaque handles, null for none. A handle is valid as long as its
/// parser lives; a node that was moved into another parser's tree also lives as long as that one.
/// Queries are XPath location paths. An operation that fails says so by its result and to the
/// diagnostics, and leaves its out-parameters as they were.
class XMLParser {
 public:
  using StringMap = std::map<std::string, std::string>;

  XMLParser() = default;
  /// `logger` is a `tavo::Logger` for the parser's diagnostics, or null.
  explicit XMLParser(void* logger) : logger(logger) {}
  void setLogger(void* newLogger) { logger = newLogger; }

  // Loading. It succeeds once, and never fetches what a document refers to.

  bool initWithXMLString(const std::string& xml);
  bool initWithXMLPath(const std::string& path);
  bool isInitialized() const { return document.isLoaded(); }
  /// The opposite of `isInitialized`, with a diagnostic.
  bool isInvalidAccess() const;

  // Queries. Those for one node take the first in document order. A `count` may be null.

  bool nodeExistsXQuery(const std::string& query) const;
  bool stringValueForXQuery(const std::string& query, std::string& out) const;
  /// What `stringValueForXQuery` gives, and an empty text when it fails.
  std::string stringValueOrEmpty(const std::string& query) const;
  /// Appends to `out` and counts what it appended. Selecting nothing is no failure.
  bool stringValueListForXQuery(const std::string& query, std::vector<std::string>& out,
                                int* count) const;
  void* getNodeForXQuery(const std::string& query) const;
  /// Null, and a count of 0, when nothing is selected.
  void* getNodeListForXQuery(const std::string& query, int* count);
  /// The nodes of `getNodeListForXQuery`, for a range-based loop.
  std::vector<void*> nodesForXQuery(const std::string& query) const;
  /// Replaces all that the node holds by the text `value`.
  bool setValueForXQuery(const std::string& query, const std::string& value);

  // Lists and nodes.

  void* getNodeAtIndexFromNodeList(void* list, int index) const;
  bool getNodeValueAtIndexFromNodeList(void* list, int index, std::string& out) const;
  /// The elements and texts in `node`. Null without a `count`.
  void* getChildrenNodeList(void* node, int* count);
  /// The nodes of `getChildrenNodeList`, for a range-based loop.
  std::vector<void*> childrenOfNode(void* node) const;
  bool getRootNode(void*& out) const;
  /// Empty for a text or a comment.
  bool getNodeTag(void* node, std::string& out) const;
  /// The markup of the node itself.
  bool getXMLStringOfNode(void* node, std::string& out) const;
  /// The markup of the node's first child that is not a comment. A text comes escaped.
  bool getNodeXMLString(void* node, std::string& out) const;
  /// The markup of the node's first child of any kind.
  bool getNodeFirstChildString(void* node, std::string& out) const;
  /// The text of each child element by its name. The first of one name wins.
  StringMap getMapFromNode(void* node) const;
  /// The node's own text by its name.
  StringMap getMapOfNode(void* node) const;
  StringMap getAttrsMapOfNode(void* node) const;

  // Building. These need no document and take the nodes of any parser. The result is always
  // well-formed: a name that XML does not allow is refused, and in a value every byte that XML
  // cannot carry becomes U+FFFD.

  bool createNodeWithNameAndValue(const std::string& name, const std::string& value, void*& out);
  bool addChildToNode(const std::string& name, const std::string& value, void* parent);
  bool addChildToNode(const std::string& name, const std::string& value, void* parent,
                      void*& newNode);
  /// Moves `newNode` from wherever it is to the end of `parent`.
  bool addChildToNode(void* newNode, void* parent);
  /// Adds an element for each entry, and gives the result for the last.
  bool addMapToNode(void* node, const StringMap& entries);
  /// Replaces the value of an attribute that is there already.
  bool addAttributeToNode(void* node, const std::string& name, const std::string& value);
  /// Detaches the node, which stays valid. Always true.
  bool deleteNode(void* node);

  // Output: the whole document, indented, in UTF-8.

  bool getXMLString(std::string& out) const;
  /// The file is replaced as a whole or not at all.
  bool writeXMLToFilePathInUTF8(const std::string& path) const;

 private:
  using NodeList = std::vector<void*>;

  /// Reports a failure at debug level, and returns what stands for it: false, null or nothing.
  template <class Result = bool, class... Args>
  Result fail(tavo::PrintfFormat<Args...> format, const Args&... args) const;

  void* logger = nullptr;
  platform::XmlDocument document;
  std::list<NodeList> retainedLists;  // a list handle is the address of one of these
};

}  // namespace TAVOUtils
