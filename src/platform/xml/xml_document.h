#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/xml_node.h"

namespace platform {

class XmlStore;

/// An XML document, and the owner of its nodes. A node stays valid, wherever it is moved, as long
/// as a document lives that it has belonged to. One thread at a time uses a document, together with
/// those that it has exchanged nodes with.
class XmlDocument {
 public:
  enum class Encoding {
    Utf8,      ///< UTF-8, whatever the text declares
    Declared,  ///< as the text declares; UTF-8 when it declares none
  };

  XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  /// Safe for text from outside: nothing is loaded that the text refers to, and runaway entities
  /// or nesting are errors.
  bool parse(std::string_view bytes, Encoding encoding, std::string& error);
  bool isLoaded() const { return static_cast<bool>(documentNode); }

  /// A detached element; none when `name` is not an XML name. It needs no loaded document.
  XmlNode createElement(const std::string& name, std::string_view text);

  /// None before a document is loaded, and once its root element has been moved away.
  XmlNode root() const;

  // These two need a loaded document.

  /// The nodes that an XPath expression selects, in document order. Names match as they are
  /// written: a default namespace makes no difference, and the prefixes are the document's own.
  std::optional<std::vector<XmlNode>> select(const std::string& path, std::string& error) const;
  /// The whole document, indented, in UTF-8.
  std::string toString() const { return documentNode.markup(); }

 private:
  std::shared_ptr<XmlStore> store;
  XmlNode documentNode;
};

}  // namespace platform
