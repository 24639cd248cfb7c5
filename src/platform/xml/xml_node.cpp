/*
 * Reads and changes nodes of a libxml2 tree through a bare pointer. What a method may do depends
 * on kind(); new text is made fit for XML before it enters the tree, and children are linked and
 * unlinked through XmlStore. The changing methods can be const because they alter the node, not
 * the handle.
 */
#include "platform/xml/xml_node.h"

#include "platform/xml/libxml.h"
#include "platform/xml/xml_characters.h"
#include "platform/xml/xml_store.h"
#include "platform/xml/xml_writer.h"

namespace platform {
namespace {

using libxml::allocated;
using libxml::asNode;
using libxml::charsOf;
using libxml::textOf;

/// For an element or an attribute. The library's own setter would free the children, and read
/// references in the text.
void replaceChildren(xmlNode* parent, const std::string& text) {
  while (parent->children) XmlStore::detach(parent->children);
  // The text is taken literally, also an `&` in it. Empty text leaves the parent without children.
  if (!text.empty()) XmlStore::append(parent, allocated(xmlNewDocText(parent->doc, charsOf(text))));
}

// Climbs from `inner` towards the top; a node counts as containing itself.
bool contains(const xmlNode* outer, const xmlNode* inner) {
  while (inner && inner != outer) inner = inner->parent;
  return inner != nullptr;
}

}  // namespace

XmlNode::Kind XmlNode::kind() const {
  switch (asNode(node)->type) {
    case XML_ELEMENT_NODE:
      return Kind::Element;
    case XML_ATTRIBUTE_NODE:
      return Kind::Attribute;
    case XML_TEXT_NODE:
      return Kind::Text;
    case XML_COMMENT_NODE:
      return Kind::Comment;
    default:
      return Kind::Other;
  }
}

std::string XmlNode::name() const {
  if (kind() != Kind::Element && kind() != Kind::Attribute) return "";
  // The library keeps prefix and local name apart. Joined, as in `x:item`, they are what
  // setAttribute compares with.
  const xmlNs* ns = asNode(node)->ns;
  const std::string localName(textOf(asNode(node)->name));
  return ns ? std::string(textOf(ns->prefix)) + ':' + localName : localName;
}

std::optional<std::string> XmlNode::text() const {
  if (kind() == Kind::Other) return std::nullopt;
  // The library allocates this text for the caller, so it needs an owner; textOf makes a null an
  // empty text.
  const libxml::Chars content(xmlNodeGetContent(asNode(node)));
  return std::string(textOf(content.get()));
}

std::string XmlNode::markup() const {
  return writeXml(asNode(node));
}

// The list is a snapshot, so its nodes may be detached or moved while a caller goes through it.
std::vector<XmlNode> XmlNode::children() const {
  std::vector<XmlNode> nodes;
  if (kind() != Kind::Element) return nodes;
  for (xmlNode* child = asNode(node)->children; child; child = child->next) {
    if (XmlNode(child).kind() != Kind::Other) nodes.emplace_back(child);
  }
  return nodes;
}

std::vector<XmlNode> XmlNode::attributes() const {
  std::vector<XmlNode> nodes;
  if (kind() != Kind::Element) return nodes;
  for (xmlAttr* attribute = asNode(node)->properties; attribute; attribute = attribute->next) {
    nodes.emplace_back(attribute);
  }
  return nodes;
}

bool XmlNode::setText(std::string_view text) const {
  if (kind() == Kind::Other) return false;
  const std::string content = kind() == Kind::Comment ? toXmlComment(text) : toXmlText(text);
  if (kind() == Kind::Element || kind() == Kind::Attribute) {
    replaceChildren(asNode(node), content);
  } else {
    // Texts and comments hold their content themselves, without child nodes, and here the library
    // stores it as it is.
    xmlNodeSetContent(asNode(node), charsOf(content));
  }
  return true;
}

bool XmlNode::setAttribute(const std::string& name, std::string_view value) const {
  if (kind() != Kind::Element || !isXmlName(name)) return false;
  for (const XmlNode attribute : attributes()) {
    if (attribute.name() == name) return attribute.setText(value);
  }
  // Created without a value, so that a new attribute gets its text through the same setText as an
  // existing one.
  return XmlNode(allocated(xmlNewProp(asNode(node), charsOf(name), nullptr))).setText(value);
}

bool XmlNode::append(XmlNode child) const {
  const bool fits =
      kind() == Kind::Element && child.kind() != Kind::Attribute && child.kind() != Kind::Other;
  // A node must not go into itself or its own descendant, which would close a loop. With `b`
  // inside `a`, appending `a` to `b` climbs from `b` to `a` and is refused.
  if (!fits || contains(asNode(child.node), asNode(node))) return false;
  XmlStore::append(asNode(node), asNode(child.node));
  return true;
}

void XmlNode::detach() const {
  // The parent of a root element is the document, so a root can be detached too; a node without a
  // parent is left alone.
  if (asNode(node)->parent) XmlStore::detach(asNode(node));
}

}  // namespace platform
