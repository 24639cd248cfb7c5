#include "platform/xml/xml_store.h"

#include <utility>

namespace platform {

using libxml::allocated;

XmlStore::XmlStore() {
  libxml::initialize();
}

XmlStore::~XmlStore() {
  // Before the documents, which a node looks at while it is freed.
  for (xmlNode* node : detachedNodes) xmlFreeNode(node);
}

xmlDoc* XmlStore::adopt(libxml::Document document) {
  XmlStore& owner = current();
  document->_private = &owner;
  return owner.documents.emplace_back(std::move(document)).get();
}

xmlNode* XmlStore::createElement(const std::string& name) {
  XmlStore& owner = current();
  // A node finds its store through a document, so it needs one even when none is loaded.
  if (owner.documents.empty()) adopt(libxml::Document(allocated(xmlNewDoc(nullptr))));
  CHandle<xmlNode, &xmlFreeNode> element(allocated(
      xmlNewDocNode(owner.documents.front().get(), nullptr, libxml::charsOf(name), nullptr)));
  owner.detachedNodes.insert(element.get());
  return element.release();
}

void XmlStore::detach(xmlNode* node) {
  of(node).detachedNodes.insert(node);
  xmlUnlinkNode(node);
}

void XmlStore::append(xmlNode* parent, xmlNode* child) {
  XmlStore& owner = of(parent);
  owner.absorb(of(child));
  owner.detachedNodes.erase(child);
  xmlUnlinkNode(child);
  xmlSetTreeDoc(child, parent->doc);

  // Not xmlAddChild: it frees a text that it can merge with the one before it.
  child->parent = parent;
  child->prev = std::exchange(parent->last, child);
  (child->prev ? child->prev->next : parent->children) = child;
}

XmlStore& XmlStore::of(const xmlNode* node) {
  return *static_cast<XmlStore*>(node->doc->_private);
}

void XmlStore::absorb(XmlStore& other) {
  if (&other == this) return;
  detachedNodes.merge(other.detachedNodes);
  for (const auto& document : other.documents) document->_private = this;
  documents.splice(documents.end(), other.documents);
  other.successor = shared_from_this();
}

}  // namespace platform
