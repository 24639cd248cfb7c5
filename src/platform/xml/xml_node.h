#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Designates a node that an `XmlDocument` owns, or none. It is copied like a pointer, and all but
/// the first three operations need a node.
///
/// No change can make a tree ill-formed. One that would is refused, and in a text every byte that
/// XML cannot carry becomes U+FFFD.
class XmlNode {
 public:
  enum class Kind { Element, Attribute, Text, Comment, Other };

  explicit XmlNode(void* handle = nullptr) : node(handle) {}
  void* handle() const { return node; }
  explicit operator bool() const { return node != nullptr; }

  Kind kind() const;
  /// As written, with its prefix. Only elements and attributes have one.
  std::string name() const;
  /// All the text in the node. A node of kind `Other` has none.
  std::optional<std::string> text() const;
  /// The node as XML, not indented.
  std::string markup() const;
  /// The elements, texts and comments in an element.
  std::vector<XmlNode> children() const;
  /// Namespace declarations are not among them.
  std::vector<XmlNode> attributes() const;

  /// The former children of an element are detached.
  bool setText(std::string_view text) const;
  /// Replaces the value of an attribute that is there already.
  bool setAttribute(const std::string& name, std::string_view value) const;
  /// Moves `child` here from wherever it is, also from another document.
  bool append(XmlNode child) const;
  void detach() const;

 private:
  void* node;
};

}  // namespace platform
