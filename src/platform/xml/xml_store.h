#pragma once

#include <list>
#include <memory>
#include <string>
#include <unordered_set>

#include "platform/xml/libxml.h"

namespace platform {

/// Owns trees and the nodes that are detached from them, and frees none before it frees all.
///
/// When a node moves between two stores, both of their holders must be able to reach it. So one
/// store takes over all that the other has, and the emptied one keeps it alive.
class XmlStore : public std::enable_shared_from_this<XmlStore> {
 public:
  XmlStore();
  XmlStore(const XmlStore&) = delete;
  XmlStore& operator=(const XmlStore&) = delete;
  ~XmlStore();

  /// Takes over `document` and returns it.
  xmlDoc* adopt(libxml::Document document);

  /// A new detached element.
  xmlNode* createElement(const std::string& name);

  /// Takes `node` out of its tree.
  static void detach(xmlNode* node);
  /// Moves `child` to the end of `parent`, which may be in another store.
  static void append(xmlNode* parent, xmlNode* child);

 private:
  static XmlStore& of(const xmlNode* node);
  XmlStore& current() { return successor ? successor->current() : *this; }
  void absorb(XmlStore& other);

  std::list<libxml::Document> documents;  // each points back here
  std::unordered_set<xmlNode*> detachedNodes;
  std::shared_ptr<XmlStore> successor;  // set once this store has been absorbed
};

}  // namespace platform
